// The link data exports through the real C boundary of the built library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "support/linkdata_items.h"

namespace trellis::test {
namespace {

using ItemFn = int32_t (*)(TrellisLinkDataItem*);
using ListFn = int32_t (*)(char*, uint32_t);
using VoidFn = void (*)();

class LinkDataExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        lib = dlopen(TRELLIS_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        set = reinterpret_cast<ItemFn>(dlsym(lib, "SetLinkDataItem"));
        get = reinterpret_cast<ItemFn>(dlsym(lib, "GetLinkDataItem"));
        list = reinterpret_cast<ListFn>(dlsym(lib, "GetLinkDataList"));
        release = reinterpret_cast<ItemFn>(dlsym(lib, "ReleaseLinkDataItem"));
        release2 = reinterpret_cast<ItemFn>(dlsym(lib, "ReleaseLinkDataItem2"));
        clearCti = reinterpret_cast<VoidFn>(dlsym(lib, "ClearCtiLinkData"));
        ASSERT_TRUE(set && get && list && release && release2 && clearCti);
        clearCti();
    }
    void TearDown() override {
        if (lib != nullptr) dlclose(lib);
    }

    void* lib = nullptr;
    ItemFn set = nullptr, get = nullptr, release = nullptr, release2 = nullptr;
    ListFn list = nullptr;
    VoidFn clearCti = nullptr;
};

TEST_F(LinkDataExportsTest, OptionCodeFromDerivativesScreenToOrderScreen) {
    // The derivatives screen publishes the option code the user picked.
    TrellisLinkDataItem pick = linkItem("&ALL_OPTCODE", "201S3250");
    EXPECT_EQ(set(&pick), 0);
    EXPECT_EQ(keyOf(pick), "&OCODE");
    EXPECT_EQ(valueOf(pick), "K201S3250");

    // The order screen takes it up under the narrower key.
    TrellisLinkDataItem order = linkItem("&OCODE");
    EXPECT_EQ(get(&order), 1);
    EXPECT_EQ(valueOf(order), "K201S3250");
    EXPECT_NE(order.stamp, 0u);
}

TEST_F(LinkDataExportsTest, GenericItemsAcrossTheBoundary) {
    TrellisLinkDataItem price = linkItem("ORDER_PRICE", "1000", 7, 0);
    EXPECT_EQ(set(&price), 0);
    char buf[64] = "ORDER_";
    EXPECT_EQ(list(buf, sizeof(buf)), 22);
    EXPECT_EQ(std::string(buf), "7\r0\rORDER_PRICE\r1000\r\n");

    TrellisLinkDataItem probe = linkItem("ORDER_PRICE", "", 0, 1);
    EXPECT_EQ(release(&probe), 0);
    EXPECT_EQ(get(&probe), -1);

    TrellisLinkDataItem cti = linkItem("&CTI_ACCOUNT", "12345678901");
    EXPECT_EQ(set(&cti), 0);
    EXPECT_EQ(release2(&cti), 1);
    EXPECT_EQ(get(&cti), 1);
    EXPECT_EQ(valueOf(cti), "");
}

TEST_F(LinkDataExportsTest, NullPointersGiveTheNothingDoneResult) {
    EXPECT_EQ(set(nullptr), -1);
    EXPECT_EQ(get(nullptr), -1);
    EXPECT_EQ(list(nullptr, 10), 0);
    EXPECT_EQ(release(nullptr), -1);
    EXPECT_EQ(release2(nullptr), 0);
}

}  // namespace
}  // namespace trellis::test
