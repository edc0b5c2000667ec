#pragma once

// The record explorer's files tab: the visit's examination files and endoscopy pictures, one
// line each, counted for the tab's badge.

#include <functional>
#include <string>

#include <QWidget>

class QListWidget;

namespace his {

class UploadedFilesState;

class UploadedFilesTab : public QWidget {
    Q_OBJECT
public:
    UploadedFilesTab(std::string visitId, std::function<void(int)> onCount, QWidget* parent = nullptr);

    UploadedFilesState& state() const { return *state_; }
    QListWidget* list() const { return list_; }

private:
    void render();

    UploadedFilesState* state_;
    QListWidget* list_;
};

} // namespace his
