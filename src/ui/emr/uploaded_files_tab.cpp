#include "ui/emr/uploaded_files_tab.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/emr/record_info_states.h"
#include "core/store/translator.h"
#include "ui/theme/theme.h"

namespace his {

UploadedFilesTab::UploadedFilesTab(std::string visitId, std::function<void(int)> onCount, QWidget* parent)
    : QWidget(parent), state_(new UploadedFilesState(std::move(visitId), std::move(onCount), this)) {
    setObjectName(QStringLiteral("uploadedFilesTab"));
    auto* column = new QVBoxLayout(this);
    const int gap = theme::current().space.md;
    column->setContentsMargins(gap, gap, gap, gap);
    auto* title = new QLabel(translate("Uploaded_files"), this);
    title->setObjectName(QStringLiteral("uploadedFilesTitle"));
    title->setFont(theme::fontFor(theme::current(), theme::current().titleSmall));
    column->addWidget(title);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("uploadedFilesList"));
    column->addWidget(list_, 1);
    connect(state_, &UploadedFilesState::changed, this, &UploadedFilesTab::render);
    render();
}

void UploadedFilesTab::render() {
    list_->clear();
    for (const FileExamItem& file : state_->files())
        list_->addItem(QString::fromStdString(file.description && !file.description->empty() ? *file.description
                                                                                               : file.name.value_or("")));
}

} // namespace his

#include "moc_uploaded_files_tab.cpp"
