#pragma once

// The patient profile's appointment history: "Print" (the list on screen as a printed
// appointment list) and "Send_link" (no action) over a card with the grid of the appointments
// the profile's PatientProvider holds. The grid fetches nothing itself.

#include <memory>

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include "core/app/table/table_meta.h"

namespace his {

class AppSolidButton;
class AppTable;
class PatientProvider;

class EncounterTable : public QWidget {
    Q_OBJECT
public:
    // Asks the holder for the patient's appointments at once (nothing for an empty id).
    EncounterTable(QString patientId, PatientProvider& provider, QWidget* parent = nullptr);

    static std::shared_ptr<AppTableMeta> tableMeta();
    const QString& patientId() const { return patientId_; }
    AppTable* table() const { return table_; }
    AppSolidButton* printButton() const { return print_; }
    AppSolidButton* sendLinkButton() const { return sendLink_; }

    // Prints the appointments on screen under the patient's header.
    QCoro::Task<void> print();

private:
    void showRows();

    QString patientId_;
    PatientProvider& provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_;
    AppSolidButton* print_;
    AppSolidButton* sendLink_;
};

} // namespace his
