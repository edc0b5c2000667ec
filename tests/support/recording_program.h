#pragma once

// The stand-in program of the tests, copied to where the application looks for a program. It
// records the arguments of its last run and exits with the chosen code.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "support/source_tree.h"
#include "support/wait_for.h"

namespace his::test {

class RecordingProgram {
public:
    RecordingProgram() {
        qputenv("HIS_RECORD_FILE", recordFile().toLocal8Bit());
        setExitCode(0);
    }
    ~RecordingProgram() {
        qunsetenv("HIS_RECORD_FILE");
        qunsetenv("HIS_EXIT_CODE");
    }
    RecordingProgram(const RecordingProgram&) = delete;
    RecordingProgram& operator=(const RecordingProgram&) = delete;

    // Copies the program to `path` (folders made as needed); false when that failed.
    static bool installAt(const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        return QFile::copy(recordingProgramPath(), path) &&
               QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void setExitCode(int code) { qputenv("HIS_EXIT_CODE", QByteArray::number(code)); }
    QString folder() const { return dir_.path(); }

    bool ran() const { return QFile::exists(recordFile()); }
    // Waits for a run of a program started detached.
    bool waitForRun(int timeoutMs = 5000) const { return his::test::waitFor([this] { return ran(); }, timeoutMs); }
    // The arguments of the last run.
    QStringList arguments() const {
        QFile f(recordFile());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromLocal8Bit(f.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        if (!lines.isEmpty()) lines.removeFirst();  // "ran"
        return lines;
    }

private:
    QString recordFile() const { return dir_.filePath(QStringLiteral("arguments.txt")); }
    QTemporaryDir dir_;
};

} // namespace his::test
