#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/net/load_slot.h"
#include "core/net/request_helper.h"
#include "core/net/response_helper.h"

namespace his {

class AppProvider;
struct Practitioner;

// What the profile menu needs of its view.
class ProfileMenuView {
public:
    virtual ~ProfileMenuView() = default;
    // Yes/no to the question (a translation key); nothing when it closed without an answer.
    virtual QCoro::Task<std::optional<bool>> confirm(QString messageKey) = 0;
    virtual void showSuccess(QString message) = 0;
};

// The header's profile menu: the logged practitioner, the language list, clearing the cache and
// logging out. Owned by the menu's widget; every change notifies.
class ProfileMenuProvider : public QObject {
    Q_OBJECT
public:
    struct Language {
        QString code;
        QString name;  // shown as written
        QString flag;  // asset
    };
    static const std::vector<Language>& languages();

    // Asks the application state for the logged practitioner.
    ProfileMenuProvider(AppProvider* app, ProfileMenuView* view, QObject* parent = nullptr);

    const std::shared_ptr<const Practitioner>& practitioner() const { return practitioner_; }
    // Full name, " (", code and ")"; absent values as empty text.
    QString headline() const;
    QString imagePath() const;
    const QString& currentLanguage() const { return language_; }
    const Language& currentLanguageEntry() const;
    bool languageListOpen() const { return listOpen_; }
    void setLanguageListOpen(bool open);

    // The application's language, then the stored one, then the menu's.
    void chooseLanguage(const QString& code);
    // Asks; on yes (and while the menu exists) clears the cache boxes, every preference and the
    // picture cache, then says so. True when cleared.
    QCoro::Task<bool> clearCache();
    // Logs out and, while the menu exists, shows the welcome screen.
    QCoro::Task<void> logOut();

signals:
    void changed();

private:
    QCoro::Task<void> loadPractitioner();

    AppProvider* app_;
    ProfileMenuView* view_;
    std::shared_ptr<const Practitioner> practitioner_;
    QString language_;
    bool listOpen_ = false;
    LoadSlot practitionerSlot_{this};
};

// Uploads one picture (PmsApi::uploadFiles) and reads the stored file's name from the reply's
// "fileName"; an unsuccessful answer keeps the reply's message.
QCoro::Task<ResponseHelper<std::string>> uploadPicture(PickedFile file);
// The "fileName" of an upload reply's text; nothing when it has none.
std::optional<std::string> uploadedFileName(const std::string& replyText);

} // namespace his
