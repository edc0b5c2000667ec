// Stands in for the companion programs and the updater in tests: writes its arguments, one per
// line after a first line "ran", to the file named by HIS_RECORD_FILE and exits with the code in
// HIS_EXIT_CODE (0 when unset). The file appears whole: it is written aside and renamed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (const char* path = std::getenv("HIS_RECORD_FILE")) {
        const std::string part = std::string(path) + ".part";
        {
            std::ofstream out(part, std::ios::trunc);
            out << "ran\n";
            for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
        }
        std::rename(part.c_str(), path);
    }
    const char* code = std::getenv("HIS_EXIT_CODE");
    return code ? std::atoi(code) : 0;
}
