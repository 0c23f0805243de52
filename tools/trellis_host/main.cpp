// trellis-host: a command-line host of the Trellis library. It loads
// trellis.dll (libtrellis.so on Linux) at run time, as the trading client
// does, and
//   demo                    walks the guided tour over the sample installation
//   run SCRIPT              runs a script of export calls (see script.h)
//   record DESCRIPTION -o F builds a 9165-byte login record (login_description.h)
//   fields                  lists the field names of a login description
//   doctor [RUN-PATH]       says what is wrong with a client installation (doctor.h)
//
// demo and run read all their inputs (script, login descriptions, expected
// output, library) before they stage the sample installation and run the
// staged copy of this program there, so a bad input leaves nothing behind.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "doctor.h"
#include "login_description.h"
#include "os.h"
#include "script_compare.h"
#include "script_parse.h"
#include "script_run.h"
#include "stage.h"
#include "text.h"

#ifndef TRELLIS_HOST_EXAMPLES_DIR
// The default examples folder when the build defines none. stageAndRun passes it to absolutePath
// like every other path.
#define TRELLIS_HOST_EXAMPLES_DIR "examples"
#endif

using namespace trellis_host;

namespace {

// The record size and the library name are printed from kLoginRecordSize and os::kLibraryName, so
// the text follows the build. doctor's usage lines come from doctor::usageText.
void printUsage(std::ostream& out) {
    out << "usage:\n"
           "  trellis-host demo [options]                 the guided tour over the sample installation\n"
           "  trellis-host run SCRIPT [options]           runs a script of export calls\n"
           "  trellis-host record DESCRIPTION -o FILE     builds a "
        << kLoginRecordSize
        << "-byte login record\n"
           "  trellis-host fields                         lists the fields of a login description\n"
        << trellis_host::doctor::usageText()
        << "  trellis-host --help                         prints this text\n"
           "options of demo and run:\n"
           "  --library PATH    the Trellis library (default: "
        << os::kLibraryName
        << " beside this program)\n"
           "  --examples DIR    the examples folder (default: the source tree's)\n"
           "  --stage DIR       where the sample installation is staged (default: beside this program)\n"
           "  --expect FILE     compare the output with FILE ({*} matches anything); run only\n"
           "  --strict          fail when an export is missing from the library\n"
           "options of doctor:\n"
           "  RUN-PATH              the client's run directory (default: the current folder)\n"
           "  --exe-dir DIR         the folder of the client's program (default: RUN-PATH/bin);\n"
           "                        the item-master library is looked for in DIR/../Common\n"
           "  --account-list FILE   the account list file (default: RUN-PATH/user/AccountList.ini)\n"
           "  --json                the findings as JSON, one object per check\n"
           "  exit status: 0 no problem, 1 problems, 2 usage error\n";
}

// Writes to standard error and returns 2, the usage-error exit status, so callers can return its
// result directly.
int usage(const char* message = nullptr) {
    if (message) std::cerr << "trellis-host: " << message << "\n";
    printUsage(std::cerr);
    return 2;
}

// staged is set only through --staged, which the staging program passes to its staged copy. A
// non-empty staged makes main call runStaged instead of stageAndRun.
struct Options {
    std::string command;
    std::string script;
    std::string library;
    std::string examples;
    std::string stage;
    std::string expect;
    std::string staged;  // set in the staged copy of the program
    bool strict = false;
};

const char* const kLibraryHint =
    "  build it with `make` (`make windows` for the DLL), or name the library with --library PATH\n";

// demo always runs tour.trellis of the examples folder; run uses the script named on the command
// line.
std::string scriptPath(const Options& o) {
    return o.command == "demo" ? joinPath(o.examples, "tour.trellis") : o.script;
}

// The variables of scripts: the installation staged at stageDir is the run path.
Variables scriptVariables(const std::string& stageDir, const std::string& examples) {
    // RUN and STAGE both name the staged installation, and HOST_DIR is its bin folder.
    Variables vars;
    vars["RUN"] = stageDir;
    vars["STAGE"] = stageDir;
    vars["EXAMPLES"] = examples;
    vars["HOST_DIR"] = joinPath(stageDir, "bin");
    return vars;
}

// Reads and parses the script with the login descriptions it names; 0, or
// the exit status after saying what is wrong.
int readScript(const Options& o, const std::string& stageDir, std::vector<Statement>& statements) {
    // Both readInputs, before staging, and runStaged, in the staged copy, parse the script with
    // the same stage folder as RUN, so paths resolve the same way both times. Login records are
    // built during parsing, so bad descriptions fail here as well.
    try {
        statements = parseScriptFile(scriptPath(o), scriptVariables(stageDir, o.examples));
        return 0;
    } catch (const SyntaxError& e) {
        std::cerr << "trellis-host: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "trellis-host: " << e.what() << "\n";
        if (o.command == "demo")
            std::cerr
                << "  the tour is tour.trellis of the examples folder; name that folder with --examples DIR\n";
        else
            std::cerr
                << "  name an existing script: trellis-host run SCRIPT (trellis-host --help)\n";
    }
    return 2;
}

// Exit statuses: 2 for a bad script, 1 for a library that will not load or output that does not
// match, 3 under --strict when exports are missing, and 0 otherwise.
int runStaged(const Options& o) {
    // The library's debug output goes to a file of the installation, and the
    // runner prints each call's lines right after it.
    std::string debugFile = joinPath(o.staged, "debug.log");
    { std::ofstream truncate(debugFile, std::ios::trunc); }
    // Both are set before the library is loaded. Removing TICK_COUNT_LOGIN keeps a value inherited
    // from the caller's environment away from the library.
    os::setEnv("TRELLIS_DEBUG_OUTPUT", debugFile);
    os::unsetEnv("TICK_COUNT_LOGIN");

    std::vector<Statement> statements;
    if (int status = readScript(o, o.staged, statements)) return status;

    std::string loadError;
    void* lib = os::loadLibrary(o.library, loadError);
    if (lib == nullptr) {
        std::cerr << "trellis-host: cannot load " << o.library << ": " << loadError << "\n"
                  << kLibraryHint;
        return 1;
    }

    // With --expect the output is captured for the comparison; otherwise it goes straight to
    // standard output.
    std::ostringstream captured;
    std::ostream& out = o.expect.empty() ? std::cout : captured;
    if (o.command == "demo") {
        out << "Trellis demo: the library " << o.library << "\nloaded by " << stagedHost(o.staged)
            << " over the sample installation " << o.staged << "\n";
    }
    RunSummary summary = runStatements(statements, lib, debugFile, out);
    out.flush();
    os::freeLibrary(lib);

    // missing counts both exports the library lacks and signatures that have no caller.
    if (summary.missing > 0) {
        std::cerr << "trellis-host: " << summary.missing << " of " << summary.calls
                  << " calls reached exports that the loaded library does not have yet\n";
        // The captured output is still printed, so the user sees what ran, and nothing is
        // compared.
        if (o.strict) {
            // Exports missing from the library: nothing to compare yet.
            if (!o.expect.empty()) std::cout << captured.str();
            return 3;
        }
    }
    // When the comparison fails, the captured output goes to standard output and the reason to
    // standard error. A match prints only the ok line.
    if (!o.expect.empty()) {
        std::string expected;
        try {
            expected = readFileBytes(o.expect);
        } catch (const std::exception& e) {
            std::cout << captured.str();
            std::cerr << "trellis-host: expected output: " << e.what() << "\n";
            return 1;
        }
        std::string diff = compareOutput(expected, captured.str());
        if (!diff.empty()) {
            std::cout << captured.str();
            std::cerr << "trellis-host: output differs from " << o.expect << ": " << diff << "\n";
            return 1;
        }
        std::cout << "ok: " << summary.calls << " calls match " << o.expect << "\n";
    }
    return 0;
}

// Reads every input of demo and run before anything is staged: the script
// and the login descriptions it names, the expected output and the library
// file (loaded by the staged program). 0, or the exit status after saying
// what is wrong.
int readInputs(const Options& o) {
    // The script is parsed with the stage folder as RUN, the folder it will be staged to, so
    // errors show up before anything is written.
    std::vector<Statement> statements;
    if (int status = readScript(o, o.stage, statements)) return status;
    try {
        if (!o.expect.empty()) readFileBytes(o.expect);
    } catch (const std::exception& e) {
        std::cerr << "trellis-host: expected output: " << e.what() << "\n";
        return 1;
    }
    // errno is cleared so that strerror reports fopen's own failure. This only checks that the
    // file opens; the staged program does the loading.
    errno = 0;
    if (std::FILE* library = std::fopen(o.library.c_str(), "rb")) {
        std::fclose(library);
    } else {
        std::cerr << "trellis-host: cannot load " << o.library << ": " << std::strerror(errno)
                  << "\n"
                  << kLibraryHint;
        return 1;
    }
    return 0;
}

// Options is taken by value because defaults are filled in and paths made absolute, so the values
// passed to the staged copy do not depend on the current folder. The order is defaults, absolute
// paths, readInputs, staging, and then the staged copy.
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
            // run stages into run/BASE beside this program, where BASE is the script's file name
            // up to its first dot. Example: scripts/login.basic.trellis gives run/login.
            size_t separator = os::lastSeparator(o.script);
            std::string base =
                separator == std::string::npos ? o.script : o.script.substr(separator + 1);
            base = base.substr(0, base.find('.'));
            o.stage = joinPath(joinPath(selfDir, "run"), base);
        }
    }
    o.library = absolutePath(o.library);
    o.examples = absolutePath(o.examples);
    o.stage = absolutePath(o.stage);
    if (!o.script.empty()) o.script = absolutePath(o.script);
    if (!o.expect.empty()) o.expect = absolutePath(o.expect);

    if (int status = readInputs(o)) return status;

    StagePlan plan{o.stage, joinPath(o.examples, "client"), self, selfDir, o.library};
    try {
        std::cerr << stageInstallation(plan);
    } catch (const std::exception& e) {
        std::cerr << "trellis-host: cannot stage the installation: " << e.what() << "\n";
        return 1;
    }

    // --stage is not passed on; the staged copy gets the folder through --staged, which makes it
    // take runStaged.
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
    // On Linux runInPlace returns only on failure. On Windows it returns the child's exit code,
    // which becomes this program's.
    if (status >= 0) return status;
    std::cerr << "trellis-host: cannot start " << args[0] << ": " << startError << "\n";
    return 1;
}

// Arguments start at index 2. The first argument not starting with '-' is DESCRIPTION and -o takes
// the next one; a second description, or an -o with nothing after it, is a usage error.
int recordCommand(int argc, char** argv) {
    std::string description, output;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (description.empty() && a[0] != '-')
            description = a;
        else
            return usage(("unexpected argument " + a).c_str());
    }
    if (description.empty() || output.empty()) return usage("record needs DESCRIPTION and -o FILE");
    try {
        std::vector<char> record = buildLoginRecordFromFile(description);
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        if (!out.write(record.data(), static_cast<std::streamsize>(record.size())))
            throw std::runtime_error("cannot write " + output);
        // The count printed is the record's own account-count field, shown as the text it holds.
        std::cout << "wrote " << record.size() << " bytes to " << output << " ("
                  << std::string(record.data() + trellis::layout::kAccountCount.offset,
                                 trellis::layout::kAccountCount.width)
                  << " accounts)\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "trellis-host: " << e.what() << "\n";
        return 1;
    }
}

// Account fields are listed with offsets inside one entry; entry n starts at kAccountAreaOffset +
// kAccountEntrySize × n.
int fieldsCommand() {
    std::printf("Login description fields (offset, width):\n");
    for (const auto& f : recordFields())
        std::printf("  %-24s %5zu %4zu  %s\n", f.name, f.offset, f.width, f.meaning.c_str());
    std::printf("[account] fields (entry offset, width; entry n at %zu + %zu n):\n",
                kAccountAreaOffset, kAccountEntrySize);
    for (const auto& f : accountFields())
        std::printf("  %-24s %5zu %4zu  %s\n", f.name, f.offset, f.width, f.meaning.c_str());
    return 0;
}

}  // namespace

// --help or -h anywhere, or help as the command, prints the usage to standard output and exits 0.
// record, fields and doctor read their own arguments, and only demo and run are parsed here.
int main(int argc, char** argv) {
    os::useBinaryStdio();
    if (argc < 2) return usage();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
            (i == 1 && std::strcmp(argv[i], "help") == 0)) {
            printUsage(std::cout);
            return 0;
        }
    }
    Options o;
    o.command = argv[1];
    if (o.command == "record") return recordCommand(argc, argv);
    if (o.command == "fields") return fieldsCommand();
    if (o.command == "doctor")
        return trellis_host::doctor::command(std::vector<std::string>(argv + 2, argv + argc),
                                             std::cout, std::cerr);
    if (o.command != "demo" && o.command != "run")
        return usage(("unknown command " + o.command).c_str());
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the flag's value, and returns false when the flag is the
        // last argument.
        auto next = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--library")
            ok = next(o.library);
        else if (a == "--examples")
            ok = next(o.examples);
        else if (a == "--stage")
            ok = next(o.stage);
        else if (a == "--expect")
            ok = next(o.expect);
        else if (a == "--staged")
            ok = next(o.staged);
        else if (a == "--strict")
            o.strict = true;
        else if (o.command == "run" && o.script.empty() && a[0] != '-')
            o.script = a;
        else
            return usage(("unexpected argument " + a).c_str());
        if (!ok) return usage((a + " needs a value").c_str());
    }
    if (o.command == "run" && o.script.empty()) return usage("run needs a SCRIPT");
    if (o.command == "demo" && !o.expect.empty()) return usage("--expect is for run");
    if (!o.staged.empty()) return runStaged(o);
    return stageAndRun(o);
}
