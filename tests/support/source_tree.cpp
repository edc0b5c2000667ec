/*
 * Turns macros defined at compile time into paths.
 */
#include "support/source_tree.h"

namespace his::test {

std::filesystem::path sourceTreePath(std::string_view relative) {
    // An absolute `relative` would replace the source tree, not extend it.
    return std::filesystem::path(HIS_SOURCE_TREE) / relative;
}

QString recordingProgramPath() { return QStringLiteral(HIS_RECORDING_PROGRAM); }

QString terminalSimulatorPath() { return QStringLiteral(HIS_TERMINAL_SIMULATOR); }

} // namespace his::test
