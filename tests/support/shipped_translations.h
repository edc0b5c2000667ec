#pragma once

// The shipped translation tables, for tests of the constant tables in each interface language.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "core/store/asset_root.h"
#include "core/store/translator.h"

namespace his::test {

// The shipped table of "en" or "mn" as JSON.
inline QJsonObject shippedTranslations(const QString& language) {
    QFile f(assetPath(QStringLiteral("assets/translations/") +
                      (language == u"mn" ? QStringLiteral("mn-MN.json") : QStringLiteral("en-US.json"))));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Runs each test once in "en" and once in "mn", with the shipped tables installed.
class ShippedLanguageTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        setAssetRoot({});
        ASSERT_TRUE(UtilsLocalization::initLanguages());
        Translator::instance().setLanguage(language());
        table_ = shippedTranslations(language());
    }
    void TearDown() override { Translator::instance().setLanguage("en"); }

    QString language() const { return QString::fromLatin1(GetParam()); }
    // The shipped text of `key` in the test's language.
    QString tr(const char* key) const { return table_.value(QString::fromUtf8(key)).toString(); }
    // True when both shipped tables have `key`.
    static bool inBothTables(const QString& key) {
        return shippedTranslations("en").contains(key) && shippedTranslations("mn").contains(key);
    }

    QJsonObject table_;
};

#define HIS_IN_EN_AND_MN(Suite) INSTANTIATE_TEST_SUITE_P(Languages, Suite, ::testing::Values("en", "mn"))

} // namespace his::test
