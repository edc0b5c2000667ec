#pragma once

#include <QWidget>

class QLineEdit;

namespace his {

class AppGlyph;

// The patient search field at the left of the header: 240 pixels wide, a search icon in front
// of the text and the "Search_patient" hint.
class AppPatientField : public QWidget {
    Q_OBJECT
public:
    explicit AppPatientField(QWidget* parent = nullptr);
    QLineEdit* input() const { return input_; }
    void retranslate();

private:
    QLineEdit* input_;
    AppGlyph* icon_;
};

} // namespace his
