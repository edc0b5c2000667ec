#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QString;

namespace his {

// Reading a key before the environment file is loaded.
class EnvNotInitializedError : public std::logic_error {
public:
    EnvNotInitializedError() : std::logic_error("The environment file is not loaded") {}
};

// The ".env" file of the assets: key=value lines read once at start. Blank lines and lines
// starting with "#" are ignored, as are lines without "=" or without a key (their numbers are
// reported, never their text); a value's surrounding quotes are stripped; a later key wins.
class Env {
public:
    // Loads <asset root>/.env, then HIS_ENV_<KEY> of the process environment over KEY; false with
    // a message when the file cannot be read.
    static bool load(std::string* error = nullptr);
    static bool loadFile(const QString& path, std::string* error = nullptr);
    static void loadFromText(std::string_view text);
    static bool isLoaded();
    static void reset();

    // Throws EnvNotInitializedError before loading; nothing when the key is absent.
    static std::optional<std::string> get(std::string_view key);
    // The value, or the fallback when absent; throws before loading.
    static std::string value(std::string_view key, std::string fallback = {});
    // Line numbers (from 1) that were ignored as broken by the last load.
    static const std::vector<int>& brokenLines();
};

} // namespace his
