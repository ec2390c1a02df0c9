// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include "cli/run.h"
#include "quorvel/version.h"

#include <exception>
#include <iostream>
#include <new>

namespace quorvel::report {

namespace {

ExitCode runProgram(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                    std::ostream& err, StandardFiles standard) {
    const auto parsed = parseArguments(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        err << program << ": " << usage->message << "\nTry '" << program << " --help'.\n";
        return ExitCode::usage;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        out << helpText();
        return ExitCode::ok;
    }
    if (options.version) {
        out << program << ' ' << quorvel::version << '\n';
        return ExitCode::ok;
    }
    if (const auto refused = refusedOutput(options, standard)) {
        err << program << ": " << *refused << '\n';
        return ExitCode::usage;
    }

    // Names leave no output in clear once a key is given, so a key that cannot be used stops
    // everything before anything is written. The key itself is never shown.
    std::optional<Pseudonymiser> pseudonymiser;
    if (options.keyPath) {
        auto made = Pseudonymiser::fromKeyFile(*options.keyPath);
        if (auto* why = std::get_if<std::string>(&made)) {
            err << program << ": " << *why << "; nothing written\n";
            return ExitCode::inputProblem;
        }
        pseudonymiser.emplace(std::move(std::get<Pseudonymiser>(made)));
    }

    Outputs outputs(options, out, err, pseudonymiser ? &*pseudonymiser : nullptr);
    bool anyRead = false;
    for (const std::string& input : options.inputs) {
        anyRead = readInput(input, in, standard, options, outputs) || anyRead;
    }
    if (!anyRead && !options.inputs.empty()) {
        err << program << ": no data file could be read; nothing written\n";
        return ExitCode::inputProblem;
    }
    outputs.finish(in);
    return outputs.problem() ? ExitCode::inputProblem : ExitCode::ok;
}

} // namespace

// Nothing escapes: the outputs still being written are removed as the stack unwinds, and the
// program ends with a message.
ExitCode run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err, StandardFiles standard) {
    try {
        return runProgram(args, in, out, err, standard);
    } catch (const std::bad_alloc&) {
        err << program << ": out of memory; the outputs are not written\n";
    } catch (const std::exception& e) {
        err << program << ": " << e.what() << "; the outputs are not written\n";
    }
    return ExitCode::inputProblem;
}

} // namespace quorvel::report
