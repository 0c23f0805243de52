// trellis-host: a command-line host of the Trellis library. It loads
// trellis.dll (libtrellis.so on Linux) at run time, as the trading client
// does, and
//   demo                    walks the guided tour over the sample installation
//   run SCRIPT              runs a script of export calls (see script.h)
//   record DESCRIPTION -o F builds a 9165-byte login record (login_description.h)
//   fields                  lists the field names of a login description
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "exports_table.h"
#include "login_description.h"
#include "os.h"
#include "script.h"
#include "stage.h"
#include "text.h"

#ifndef TRELLIS_HOST_EXAMPLES_DIR
#define TRELLIS_HOST_EXAMPLES_DIR "examples"
#endif

using namespace trellis_host;

namespace {

int usage(const char* message = nullptr) {
    if (message) std::cerr << "trellis-host: " << message << "\n";
    std::cerr <<
        "usage:\n"
        "  trellis-host demo [options]                 the guided tour over the sample installation\n"
        "  trellis-host run SCRIPT [options]           runs a script of export calls\n"
        "  trellis-host record DESCRIPTION -o FILE     builds a 9165-byte login record\n"
        "  trellis-host fields                         lists the fields of a login description\n"
        "options of demo and run:\n"
        "  --library PATH    the Trellis library (default: " << os::kLibraryName << " beside this program)\n"
        "  --examples DIR    the examples folder (default: the source tree's)\n"
        "  --stage DIR       where the sample installation is staged (default: beside this program)\n"
        "  --expect FILE     compare the output with FILE ({*} matches anything); run only\n"
        "  --strict          fail when an export is missing from the library\n";
    return 2;
}

struct Options {
    std::string command;
    std::string script;
    std::string library;
    std::string examples;
    std::string stage;
    std::string expect;
    std::string staged;   // set in the staged copy of the program
    bool strict = false;
};

int runStaged(const Options& o) {
    // The library's debug output goes to a file of the installation, and the
    // runner prints each call's lines right after it.
    std::string debugFile = joinPath(o.staged, "debug.log");
    { std::ofstream truncate(debugFile, std::ios::trunc); }
    os::setEnv("TRELLIS_DEBUG_OUTPUT", debugFile);
    os::unsetEnv("TICK_COUNT_LOGIN");

    Variables vars;
    vars["RUN"] = o.staged;
    vars["STAGE"] = o.staged;
    vars["EXAMPLES"] = o.examples;
    vars["HOST_DIR"] = joinPath(o.staged, "bin");

    std::string scriptPath = o.command == "demo" ? joinPath(o.examples, "tour.trellis") : o.script;
    std::vector<Statement> statements;
    try {
        statements = parseScriptFile(scriptPath, vars);
    } catch (const std::exception& e) {
        std::cerr << "trellis-host: " << e.what() << "\n";
        return 2;
    }

    std::string loadError;
    void* lib = os::loadLibrary(o.library, loadError);
    if (lib == nullptr) {
        std::cerr << "trellis-host: cannot load " << o.library << ": " << loadError << "\n";
        return 1;
    }

    std::ostringstream captured;
    std::ostream& out = o.expect.empty() ? std::cout : captured;
    if (o.command == "demo") {
        out << "Trellis demo: the library " << o.library << "\nloaded by "
            << stagedHost(o.staged) << " over the sample installation " << o.staged << "\n";
    }
    RunSummary summary = runStatements(statements, lib, debugFile, out);
    out.flush();
    os::freeLibrary(lib);

    if (summary.missing > 0) {
        std::cerr << "trellis-host: " << summary.missing << " of " << summary.calls
                  << " calls reached exports that the loaded library does not have yet\n";
        if (o.strict) {
            // Exports missing from the library: nothing to compare yet.
            if (!o.expect.empty()) std::cout << captured.str();
            return 3;
        }
    }
    if (!o.expect.empty()) {
        std::ifstream in(o.expect, std::ios::binary);
        if (!in) {
            std::cout << captured.str();
            std::cerr << "trellis-host: cannot read expected output " << o.expect << "\n";
            return 1;
        }
        std::stringstream expected;
        expected << in.rdbuf();
        std::string diff = compareOutput(expected.str(), captured.str());
        if (!diff.empty()) {
            std::cout << captured.str();
            std::cerr << "trellis-host: output differs from " << o.expect << ": " << diff << "\n";
            return 1;
        }
        std::cout << "ok: " << summary.calls << " calls match " << o.expect << "\n";
    }
    return 0;
}

int stageAndRun(Options o) {
    std::string self, selfDir;
    try {
        self = os::selfExecutable();
        selfDir = parentDir(self);
    } catch (const std::exception& e) {
        std::cerr << "trellis-host: " << e.what() << "\n";
        return 1;
    }
    if (o.library.empty()) o.library = joinPath(selfDir, os::kLibraryName);
    if (o.examples.empty()) o.examples = TRELLIS_HOST_EXAMPLES_DIR;
    if (o.stage.empty()) {
        if (o.command == "demo") {
            o.stage = joinPath(selfDir, "demo");
        } else {
            size_t separator = os::lastSeparator(o.script);
            std::string base = separator == std::string::npos ? o.script : o.script.substr(separator + 1);
            base = base.substr(0, base.find('.'));
            o.stage = joinPath(joinPath(selfDir, "run"), base);
        }
    }
    o.library = absolutePath(o.library);
    o.examples = absolutePath(o.examples);
    o.stage = absolutePath(o.stage);
    if (!o.script.empty()) o.script = absolutePath(o.script);
    if (!o.expect.empty()) o.expect = absolutePath(o.expect);

    StagePlan plan{o.stage, joinPath(o.examples, "client"), self, selfDir};
    try {
        std::cerr << stageInstallation(plan);
    } catch (const std::exception& e) {
        std::cerr << "trellis-host: cannot stage the installation: " << e.what() << "\n";
        return 1;
    }

    std::vector<std::string> args = {stagedHost(o.stage), o.command};
    if (!o.script.empty()) args.push_back(o.script);
    for (auto [flag, value] : {std::pair<const char*, std::string*>{"--library", &o.library},
                               {"--examples", &o.examples},
                               {"--expect", &o.expect}}) {
        if (value->empty()) continue;
        args.push_back(flag);
        args.push_back(*value);
    }
    if (o.strict) args.push_back("--strict");
    args.push_back("--staged");
    args.push_back(o.stage);
    std::string startError;
    int status = os::runInPlace(args, startError);
    if (status >= 0) return status;
    std::cerr << "trellis-host: cannot start " << args[0] << ": " << startError << "\n";
    return 1;
}

int recordCommand(int argc, char** argv) {
    std::string description, output;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) output = argv[++i];
        else if (description.empty() && a[0] != '-') description = a;
        else return usage(("unexpected argument " + a).c_str());
    }
    if (description.empty() || output.empty()) return usage("record needs DESCRIPTION and -o FILE");
    try {
        std::vector<char> record = buildLoginRecordFromFile(description);
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        if (!out.write(record.data(), static_cast<std::streamsize>(record.size())))
            throw std::runtime_error("cannot write " + output);
        std::cout << "wrote " << record.size() << " bytes to " << output << " ("
                  << std::string(record.data() + 242, 3) << " accounts)\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "trellis-host: " << e.what() << "\n";
        return 1;
    }
}

int fieldsCommand() {
    std::printf("Login description fields (offset, width):\n");
    for (const auto& f : recordFields())
        std::printf("  %-24s %5zu %4zu  %s\n", f.name, f.offset, f.width, f.meaning);
    std::printf("[account] fields (entry offset, width; entry n at 1660 + 149 n):\n");
    for (const auto& f : accountFields())
        std::printf("  %-24s %5zu %4zu  %s\n", f.name, f.offset, f.width, f.meaning);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    os::useBinaryStdio();
    if (argc < 2) return usage();
    Options o;
    o.command = argv[1];
    if (o.command == "record") return recordCommand(argc, argv);
    if (o.command == "fields") return fieldsCommand();
    if (o.command != "demo" && o.command != "run") return usage(("unknown command " + o.command).c_str());
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--library") ok = next(o.library);
        else if (a == "--examples") ok = next(o.examples);
        else if (a == "--stage") ok = next(o.stage);
        else if (a == "--expect") ok = next(o.expect);
        else if (a == "--staged") ok = next(o.staged);
        else if (a == "--strict") o.strict = true;
        else if (o.command == "run" && o.script.empty() && a[0] != '-') o.script = a;
        else return usage(("unexpected argument " + a).c_str());
        if (!ok) return usage((a + " needs a value").c_str());
    }
    if (o.command == "run" && o.script.empty()) return usage("run needs a SCRIPT");
    if (o.command == "demo" && !o.expect.empty()) return usage("--expect is for run");
    if (!o.staged.empty()) return runStaged(o);
    return stageAndRun(o);
}
