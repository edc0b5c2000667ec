#pragma once

#include <QWidget>

class QLabel;

namespace his {

struct Practitioner;
class AppCircleAvatar;

// A practitioner in one row: the round picture, the short name (the code as its tooltip) and,
// under it, the specialities, cut with an ellipsis. Practitioner-choosing dialogs list these.
class PractitionerProfileCard : public QWidget {
    Q_OBJECT
public:
    explicit PractitionerProfileCard(const Practitioner& practitioner, QWidget* parent = nullptr);
    AppCircleAvatar* avatar() const { return avatar_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* specialitiesLabel() const { return specialities_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    AppCircleAvatar* avatar_;
    QLabel* name_;
    QLabel* specialities_;
    QString specialityText_;
};

} // namespace his
