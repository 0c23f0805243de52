// The link data exports through the real C boundary of the built library.
#include <gtest/gtest.h>

#include <string>

#include "support/linkdata_items.h"
#include "support/loaded_library.h"

namespace trellis::test {
namespace {

// The fixture resolves the six link data exports from the loaded library; the ASSERT in SetUp
// stops a test whose library lacks any of them.
class LinkDataExportsTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        set = fn(TRELLIS_EXPORTED(SetLinkDataItem));
        get = fn(TRELLIS_EXPORTED(GetLinkDataItem));
        list = fn(TRELLIS_EXPORTED(GetLinkDataList));
        release = fn(TRELLIS_EXPORTED(ReleaseLinkDataItem));
        release2 = fn(TRELLIS_EXPORTED(ReleaseLinkDataItem2));
        clearCti = fn(TRELLIS_EXPORTED(ClearCtiLinkData));
        ASSERT_TRUE(set && get && list && release && release2 && clearCti);
        // Each test starts with the CTI link data cleared.
        clearCti();
    }

    decltype(&::SetLinkDataItem) set = nullptr;
    decltype(&::GetLinkDataItem) get = nullptr;
    decltype(&::ReleaseLinkDataItem) release = nullptr;
    decltype(&::ReleaseLinkDataItem2) release2 = nullptr;
    decltype(&::GetLinkDataList) list = nullptr;
    decltype(&::ClearCtiLinkData) clearCti = nullptr;
};

TEST_F(LinkDataExportsTest, OptionCodeFromDerivativesScreenToOrderScreen) {
    // The derivatives screen publishes the option code the user picked.
    TrellisLinkDataItem pick = linkItem("&ALL_OPTCODE", "201S3250");
    EXPECT_EQ(set(&pick), 0);
    // set rewrites the caller's own item: the key becomes the narrower "&OCODE" and the value
    // gains a "K" in front.
    EXPECT_EQ(keyOf(pick), "&OCODE");
    EXPECT_EQ(valueOf(pick), "K201S3250");

    // The order screen takes it up under the narrower key.
    TrellisLinkDataItem order = linkItem("&OCODE");
    // get returns 1 when the key is found, and fills in the value and a nonzero stamp.
    EXPECT_EQ(get(&order), 1);
    EXPECT_EQ(valueOf(order), "K201S3250");
    EXPECT_NE(order.stamp, 0u);
}

TEST_F(LinkDataExportsTest, GenericItemsAcrossTheBoundary) {
    TrellisLinkDataItem price = linkItem("ORDER_PRICE", "1000", 7, 0);
    EXPECT_EQ(set(&price), 0);
    char buf[64] = "ORDER_";
    // The buffer's starting text "ORDER_" selects the keys listed; 22 is the length of
    // "7\r0\rORDER_PRICE\r1000\r\n": tag, mode, key and value separated by CR, and the entry ended
    // by CR LF.
    EXPECT_EQ(list(buf, sizeof(buf)), 22);
    EXPECT_EQ(std::string(buf), "7\r0\rORDER_PRICE\r1000\r\n");

    TrellisLinkDataItem probe = linkItem("ORDER_PRICE", "", 0, 1);
    EXPECT_EQ(release(&probe), 0);
    // After release the item is gone, so get gives -1.
    EXPECT_EQ(get(&probe), -1);

    TrellisLinkDataItem cti = linkItem("&CTI_ACCOUNT", "12345678901");
    EXPECT_EQ(set(&cti), 0);
    // release2 on a CTI key gives 1 and empties the value while the key stays, so get still finds
    // it with an empty value.
    EXPECT_EQ(release2(&cti), 1);
    EXPECT_EQ(get(&cti), 1);
    EXPECT_EQ(valueOf(cti), "");
}

TEST_F(LinkDataExportsTest, NullPointersGiveTheNothingDoneResult) {
    // With a null pointer, set, get and release give -1, while list and release2 give 0.
    EXPECT_EQ(set(nullptr), -1);
    EXPECT_EQ(get(nullptr), -1);
    EXPECT_EQ(list(nullptr, 10), 0);
    EXPECT_EQ(release(nullptr), -1);
    EXPECT_EQ(release2(nullptr), 0);
}

}  // namespace
}  // namespace trellis::test
