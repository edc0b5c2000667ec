#pragma once

// The rows of the asynchronous autocomplete's suggestion list, one kind per record: each reads
// the suggestion's value (the record's JSON text) and highlights the typed text in its main
// texts. A value that does not read shows empty texts.

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace his {

class AppColorfulText;

// A left column and a right column of texts.
class SuggestionTile : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionTile(const QString& typed, QWidget* parent = nullptr);

protected:
    // The main texts, highlighted; the small ones at `size`.
    AppColorfulText* addHighlighted(QVBoxLayout* column, const QString& text, double size = 12, int maxLines = 1);
    QWidget* addSmall(QVBoxLayout* column, const QString& text, double size, int maxLines = 1);

    QString typed_;
    QHBoxLayout* row_;
    QVBoxLayout* left_;
    QVBoxLayout* right_;
};

class AsyncPatientListTile : public SuggestionTile {
    Q_OBJECT
public:
    AsyncPatientListTile(const QString& value, const QString& typed, QWidget* parent = nullptr);
    // The bar of a patient not verified (verified false, not missing).
    QWidget* unverifiedBar() const { return unverified_; }

private:
    QWidget* unverified_ = nullptr;
};

class AsyncPractitionerListTile : public SuggestionTile {
    Q_OBJECT
public:
    AsyncPractitionerListTile(const QString& value, const QString& typed, QWidget* parent = nullptr);
};

class AsyncBedListTile : public SuggestionTile {
    Q_OBJECT
public:
    AsyncBedListTile(const QString& value, const QString& typed, QWidget* parent = nullptr);
};

class AsyncServiceListTile : public SuggestionTile {
    Q_OBJECT
public:
    AsyncServiceListTile(const QString& value, const QString& typed, QWidget* parent = nullptr);
};

// A diagnosis code document (ICD-9 or ICD-10), named in the interface language.
class AsyncIcdListTile : public SuggestionTile {
    Q_OBJECT
public:
    AsyncIcdListTile(const QString& value, const QString& typed, QWidget* parent = nullptr);
};

// An insurance service sub-type document.
class AsyncHsTypeListTile : public SuggestionTile {
    Q_OBJECT
public:
    AsyncHsTypeListTile(const QString& value, const QString& typed, QWidget* parent = nullptr);
};

class AsyncDrgDiagnosisListTile : public SuggestionTile {
    Q_OBJECT
public:
    AsyncDrgDiagnosisListTile(const QString& value, const QString& typed, QWidget* parent = nullptr);
};

// The name and code a diagnosis code document shows: ICD-9 ("ICD9CODE") or ICD-10 ("CODE" list),
// named by "ICD9NAMEL"/"nameLValue" in "mn", else "ICD9NAMEF"/"nameFValue"; "" when neither.
struct IcdNameCode {
    QString name;
    QString code;
};
IcdNameCode icdNameCode(const QString& value, const std::string& language);

} // namespace his
