#pragma once

// Registers an in-memory preferences store with a chosen interface language and installs small
// translation tables for the same language; both are undone at the end of the scope.

#include <memory>
#include <string>

#include <QCoroTask>
#include <QHash>

#include "core/store/injector.h"
#include "core/store/translator.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"

namespace his::test {

class ScopedLanguage {
public:
    // An empty language leaves the preference unset.
    explicit ScopedLanguage(const std::string& language,
                            QHash<QString, QHash<QString, QString>> tables = {}) {
        auto pref = std::make_shared<SharedPref>(std::make_unique<MemoryKeyValueStore>(),
                                                 std::make_shared<MemorySecretStore>());
        QCoro::waitFor(pref->init());
        if (!language.empty()) pref->setLanguage(language);
        Injector::instance().registerSharedPref(pref);
        auto& tr = Translator::instance();
        tr.clear();
        for (auto it = tables.begin(); it != tables.end(); ++it) tr.install(it.key(), it.value());
        tr.setLanguage(QString::fromStdString(language.empty() ? "en" : language));
    }
    ~ScopedLanguage() {
        Injector::instance().reset();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

} // namespace his::test
