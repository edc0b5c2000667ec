#pragma once

// The Clear/Save row that ends the record's pop-up forms: right-aligned, an outlined "Clear" and
// a filled "Save" with small text. Each button runs only its own action, only when pressed.

#include <functional>

#include <QWidget>

namespace his {

class AppOutlinedButton;
class AppSolidButton;

class FooterButtonsEMR : public QWidget {
    Q_OBJECT
public:
    FooterButtonsEMR(std::function<void()> onSave, std::function<void()> onClear, QWidget* parent = nullptr);

    AppOutlinedButton* clearButton() const { return clear_; }
    AppSolidButton* saveButton() const { return save_; }

private:
    AppOutlinedButton* clear_;
    AppSolidButton* save_;
};

} // namespace his
