/*
 * Ties each target name to its entry function in one fixed table, and prepares the process the
 * entries run in. A main program finds its targets here, calls initFuzzProcess once, and then
 * passes inputs to the entries. That order matters, since the set-up creates the application
 * object and points the home folders at a temporary directory.
 */
#include "fuzz_targets.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "core/base/json_text.h"
#include "core/base/log.h"

namespace his::fuzz {

namespace {
constexpr FuzzTarget kFuzzTargets[] = {
    {"readers", "record readers over a parsed reply", fuzzRecordReaders},
    {"text_dates", "date-time, text and number helpers", fuzzTextAndDates},
    {"preferences", "preference getters over stored texts and a settings file", fuzzPreferences},
    {"record_store", "stored rows and store files", fuzzRecordStore},
    {"translator", "translation tables", fuzzTranslator},
    {"env", "the environment file", fuzzEnvironment},
    {"pipeline", "replies of the loopback stub through the request pipeline", fuzzPipeline},
    {"spreadsheet", "XLSX workbook files", fuzzSpreadsheet},
};
} // namespace

std::span<const FuzzTarget> fuzzTargets() { return kFuzzTargets; }

const FuzzTarget* findFuzzTarget(std::string_view name) {
    for (const auto& t : kFuzzTargets)
        if (t.name == name) return &t;
    return nullptr;
}

void initFuzzProcess(const char* programName) {
    static QTemporaryDir* home = nullptr;
    // A second call changes nothing, so the home folder never moves during a run.
    if (QCoreApplication::instance()) return;
    qputenv("TZ", "Asia/Ulaanbaatar");
    // QCoreApplication keeps referring to argc and argv for its whole life, so both are static.
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName), nullptr};
    new QCoreApplication(argc, argv);
    home = new QTemporaryDir;
    for (const char* sub : {"config", "data", "cache"}) QDir(home->path()).mkpath(QLatin1String(sub));
    qputenv("HOME", home->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home->path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home->path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home->path() + "/cache").toUtf8());
    // An empty sink drops the diagnostics that damaged inputs would otherwise print.
    diag::setSink([](diag::Stream, std::string_view) {});
}

void walkJson(const Json& value) {
    const Json copy = value;
    (void)textForm(copy);
    try {
        (void)copy.dump();
    } catch (const Json::exception&) {
        // Text that is not UTF-8 cannot be written out; the writers report it.
    }
}

} // namespace his::fuzz
