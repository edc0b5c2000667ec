#pragma once

// A stand-in of the health-insurance popups that records every popup and answers the cancel
// dialog as scripted, installed for the lifetime of a scope (tests).

#include <optional>
#include <vector>

#include <QObject>

#include "core/orders/emd_popups.h"

namespace his::test {

class RecordingEmdPopups : public IEmdPopups {
public:
    struct Shown {
        QString kind;  // "error", "info"
        QObject* screen = nullptr;
        QString message;
    };

    RecordingEmdPopups() { previous_ = EmdPopups::installed(); EmdPopups::install(this); }
    ~RecordingEmdPopups() override { EmdPopups::uninstall(this); if (previous_) EmdPopups::install(previous_); }
    RecordingEmdPopups(const RecordingEmdPopups&) = delete;
    RecordingEmdPopups& operator=(const RecordingEmdPopups&) = delete;

    QCoro::Task<std::optional<EmdCancelReason>> askCancelReason(QObject* screen) override {
        asked.push_back(screen);
        std::optional<EmdCancelReason> given = answer;  // the script stays for the next call
        co_return given;
    }
    void showError(QObject* screen, const QString& message) override { shown.push_back({"error", screen, message}); }
    void showInfo(QObject* screen, const QString& message) override { shown.push_back({"info", screen, message}); }

    std::optional<EmdCancelReason> answer;  // what the dialog answers; nothing: dismissed
    std::vector<QObject*> asked;
    std::vector<Shown> shown;

private:
    IEmdPopups* previous_ = nullptr;
};

} // namespace his::test
