/*
 * Parses key=value text into one process-wide map and answers lookups from it. load() goes through
 * loadFile() and loadFromText(), then lays the process environment over the result. A load builds
 * its state apart and replaces the old one whole, so a file that cannot be opened leaves earlier
 * values in place. Nothing here locks the state, so loading must not overlap with reads from other
 * threads.
 */
#include "core/store/env.h"

#include <QFile>
#include <QProcessEnvironment>

#include "core/store/asset_root.h"
#include "core/base/log.h"

namespace his {

namespace {

struct EnvState {
    bool loaded = false;
    // The transparent comparator lets get() search with a string_view without building a string.
    std::map<std::string, std::string, std::less<>> values;
    std::vector<int> broken;
};

EnvState& envState() {
    static EnvState s;
    return s;
}

// Stripping "\r" as well makes files with Windows line ends parse alike.
std::string_view envTrim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

} // namespace

void Env::loadFromText(std::string_view text) {
    EnvState fresh;
    int number = 0;
    // With "A=1", end is 3 and pos becomes 4, past the size, which ends the loop. Text ending in a
    // newline gives one more, empty line, which is skipped.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = envTrim(text.substr(pos, end - pos));
        pos = end + 1;
        ++number;
        if (line.empty() || line.front() == '#') continue;
        if (line.substr(0, 7) == "export ") line = envTrim(line.substr(7));
        const auto eq = line.find('=');
        const std::string_view key =
            eq == std::string_view::npos ? std::string_view{} : envTrim(line.substr(0, eq));
        // Must leave before the value is cut: without "=", eq is npos and eq + 1 would wrap to 0.
        if (key.empty()) {
            fresh.broken.push_back(number);
            continue;
        }
        std::string_view value = envTrim(line.substr(eq + 1));
        // The size check keeps a lone quote from serving as both ends. One matching pair is
        // removed, and blanks inside it survive because trimming came first.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        fresh.values.insert_or_assign(std::string(key), std::string(value));
    }
    for (const int n : fresh.broken)
        diag::printError("ENV: line " + std::to_string(n) + " ignored (no key=value)");
    fresh.loaded = true;
    envState() = std::move(fresh);
}

bool Env::loadFile(const QString& path, std::string* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = "Cannot read the environment file " + path.toStdString() + ": " +
                            file.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    loadFromText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return true;
}

bool Env::load(std::string* error) {
    if (!loadFile(assetPath(QStringLiteral(".env")), error)) return false;
    // A local run against another server: HIS_ENV_<KEY> in the process environment replaces KEY.
    const QString prefix = QStringLiteral("HIS_ENV_");
    for (const QString& entry : QProcessEnvironment::systemEnvironment().toStringList()) {
        const auto eq = entry.indexOf(u'=');
        // "HIS_ENV_PORT=80" has eq at 12, so the key is the four characters after the prefix;
        // "HIS_ENV_=80" has eq at 8 and is skipped for its empty key.
        if (!entry.startsWith(prefix) || eq <= prefix.size()) continue;
        const std::string key = entry.mid(prefix.size(), eq - prefix.size()).toStdString();
        // Taken as it stands: quotes and blanks are not stripped here.
        envState().values.insert_or_assign(key, entry.mid(eq + 1).toStdString());
        diag::print("ENV: " + key + " from the process environment");
    }
    return true;
}

bool Env::isLoaded() { return envState().loaded; }

void Env::reset() { envState() = EnvState{}; }

std::optional<std::string> Env::get(std::string_view key) {
    const auto& s = envState();
    if (!s.loaded) throw EnvNotInitializedError();
    const auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    return it->second;
}

std::string Env::value(std::string_view key, std::string fallback) {
    // A key present with an empty value returns that empty text, not the fallback.
    return get(key).value_or(std::move(fallback));
}

// Refers into the shared state, so a later load or reset changes what the caller sees.
const std::vector<int>& Env::brokenLines() { return envState().broken; }

} // namespace his
