// The three card-terminal services of a cashier's workstation (Golomt, TDB, Databank) on loopback,
// for manual runs against a workstation: the same stand-ins the tests use.
//
//   his_terminal_simulator [approve|decline|malformed|silent]
//
// Prints one line, the workstation settings that reach the services (JSON), then serves until
// its standard input closes.
#include <cstdio>
#include <iostream>
#include <string>

#include "core/base/json.h"
#include "support/terminal_services.h"

namespace {

bool behaviourOf(const std::string& name, his::test::TerminalBehaviour& out) {
    using B = his::test::TerminalBehaviour;
    const std::pair<const char*, B> known[] = {
        {"approve", B::approve}, {"decline", B::decline}, {"malformed", B::malformed}, {"silent", B::silent}};
    for (const auto& [text, behaviour] : known)
        if (name == text) {
            out = behaviour;
            return true;
        }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    his::test::TerminalBehaviour behaviour = his::test::TerminalBehaviour::approve;
    if (argc > 2 || (argc == 2 && !behaviourOf(argv[1], behaviour))) {
        std::fprintf(stderr, "usage: %s [approve|decline|malformed|silent]\n", argv[0]);
        return 2;
    }
    his::test::TerminalServices services;
    services.script(behaviour);
    his::Json settings = his::Json::object();
    settings["GOLOMT_POS_URL"] = services.golomtAddress();
    settings["GOLOMT_POS_PORT"] = "9";
    settings["GOLOMT_POS_TERMINAL_ID"] = "T-7";
    settings["TDB_POS_URL"] = services.tdbAddress();
    settings["TDB_POS_SERIAL_NUMBER"] = his::test::TerminalServices::kSerial;
    settings["DATABANK_URL"] = services.databankAddress();
    std::cout << settings.dump() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
