#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

namespace his {

class AppNotfound;

// The page of a location that leads nowhere of its own (the detail branch entered without a
// record): the empty-result picture at the size its route gives, centred, with "No_results_found".
class NotFoundPage : public QWidget {
    Q_OBJECT
public:
    NotFoundPage(const QString& picture, QSize pictureSize, QWidget* parent = nullptr);
    AppNotfound* view() const { return view_; }

private:
    AppNotfound* view_;
};

} // namespace his
