/*
 * Builds the column sets, placeholder rows and fixed texts behind three registry screens. The
 * search state writes first and emits changed() afterwards, so a listener already finds the new
 * value through the accessors. The summary sections hold no state and are put together again on
 * each call. The wallet fills its entries and takes its day from the clock once, in the
 * constructor.
 */
#include "core/app/registry/registry_layouts.h"

#include "core/base/clock.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Unlike recordColumn, this names no Patient member, so the screen itself has to supply what the
// cell shows.
AppTableColumnMeta ownCell(std::string key, std::string label, std::optional<double> width = std::nullopt) {
    return readOnlyColumn(std::move(key), std::move(label), EnumTableColumnType::string, width);
}

// Column 0 is the row counter and the given pairs follow from 1 in list order, so ten pairs give
// the numbers 0 to 10. Inserting a pair in the middle renumbers the ones after it.
std::shared_ptr<AppTableMeta> summaryTable(const std::vector<std::pair<const char*, const char*>>& columns) {
    AppTableColumnMeta number = readOnlyColumn("", "№", EnumTableColumnType::rowIndex, 40);
    TableColumns numbered{{0, number}};
    int next = 1;
    for (const auto& [key, label] : columns) numbered.push_back({next++, readOnlyColumn(key, label)});
    auto meta = pagedTableMeta(std::move(numbered));
    meta->showSearch = false;
    return meta;
}

// One flag picks the service, payment type and status together, so they can't contradict each
// other. The amount is positive either way; only these texts tell money added from money spent.
TableWallet walletEntry(const char* name, const char* registerNumber, const char* phone, const char* date,
                        bool topUp, std::int64_t amount) {
    TableWallet entry;
    entry.name = name;
    entry.register_ = registerNumber;
    entry.phone = phone;
    entry.date = date;
    entry.services = topUp ? "Хэтэвч цэнэглэлт" : "Эмчийн үзлэг";
    entry.paymentType = topUp ? "QPAY" : "ХЭТЭВЧ";
    entry.paymentStatus = topUp ? "Хэтэвч цэнэглэсэн" : "Хэтэвчээр төлсөн";
    entry.amount = amount;
    return entry;
}

} // namespace HIS_LOCAL
} // namespace

// ---- PatientSearchOrderState

PatientSearchOrderState::PatientSearchOrderState(QObject* parent) : QObject(parent) {}

// The values number the choices themselves and are not Column numbers: the register number is "3"
// here but column 8 in the table.
std::vector<DropdownItem> PatientSearchOrderState::columnChoices() {
    return {DropdownItem(QStringLiteral("First name"), QStringLiteral("1")),
            DropdownItem(QStringLiteral("Last name"), QStringLiteral("2")),
            DropdownItem(QStringLiteral("Register number"), QStringLiteral("3")),
            DropdownItem(QStringLiteral("Phone number"), QStringLiteral("4")),
            DropdownItem(QStringLiteral("Email"), QStringLiteral("5"))};
}

TableColumns PatientSearchOrderState::columns() {
    using HIS_LOCAL::ownCell;
    using P = Patient;
    // The list order is what the user sees, while the numbers run 0, 9, 8, 16, 6, 10, 11, 12.
    // sampleText() switches on the same numbers, so a column can move here without touching it.
    return {
        {id, recordColumn<P>("id", "#", &P::id)},
        {dateCreated, recordColumn<P>("dateCreated", "Registration_date", &P::dateCreated)},
        {rdNumber, recordColumn<P>("rdNumber", "National_ID", &P::rdNumber)},
        {age, recordColumn<P>("age", "Age", &P::ageValue)},
        {gender, recordColumn<P>("gender", "Gender", &P::gender)},
        {phoneNumber, recordColumn<P>("phoneNumber", "Contact", &P::phoneNumber)},
        {email, recordColumn<P>("email", "Email", &P::getEmail)},
        {open, ownCell("", "", 80)},
    };
}

QString PatientSearchOrderState::sampleText(int column) {
    switch (column) {
    // Read from the clock at each call, so the text moves on after midnight, unlike the wallet's
    // shownDate_.
    case dateCreated: return QString::fromStdString(Clock::now().toDateString());
    case rdNumber: return QStringLiteral("Register number");
    case age: return QStringLiteral("31");
    case gender: return QStringLiteral("MALE");
    case phoneNumber: return QStringLiteral("Phone number");
    case email: return QStringLiteral("patient@example.mn");
    default: return {};
    }
}

void PatientSearchOrderState::chooseColumn(std::optional<QString> value) {
    chosenColumn_ = std::move(value);
    emit changed();
}

// The old text is not compared, so changed() goes out even for an equal one; a directly connected
// slot must not set the text again unconditionally.
void PatientSearchOrderState::setSearchText(QString text) {
    searchText_ = std::move(text);
    emit changed();
}

void PatientSearchOrderState::onSearch() {
    TableRows rows;
    for (const char* number : {"1", "2", "3", "4", "5"}) rows.push_back(TableRow::of(Patient(std::string(number))));
    // Replaces the earlier rows instead of adding to them, so a second search still shows five.
    rows_ = std::move(rows);
    emit changed();
}

// Both fields are emptied before the single signal, so no listener sees one cleared and the other
// not.
void PatientSearchOrderState::onClear() {
    chosenColumn_.reset();
    searchText_.clear();
    emit changed();
}

// ---- the summary dialog

std::vector<PatientSummarySection> patientSummarySections() {
    using HIS_LOCAL::summaryTable;
    // Each pair is a key and its label. Column numbers hold only within one table: "instruction"
    // is column 9 in the first two and 7 in the third.
    return {
        {QStringLiteral("Prescription/Medication"),
         summaryTable({{"visitId", "Visit_id"}, {"date", "Date"}, {"serviceType", "Service_type"},
                       {"serviceName", "Service_name"}, {"drugName", "Drug_name"}, {"dosage", "Dosage"},
                       {"frequency", "Frequency"}, {"route", "Route_of_administration"},
                       {"instruction", "Instruction"}, {"notes", "Notes"}})},
        {QStringLiteral("Prescription/Investigation"),
         summaryTable({{"visitId", "Visit_id"}, {"date", "Date"}, {"serviceType", "Service_type"},
                       {"serviceName", "Service_name"}, {"procedureType", "Procedure_type"}, {"name", "Name"},
                       {"bodySite", "Body_site"}, {"sample", "Sample"}, {"instruction", "Instruction"},
                       {"notes", "Notes"}})},
        {QStringLiteral("Prescription/Immunization"),
         summaryTable({{"visitId", "Visit_id"}, {"date", "Date"}, {"serviceType", "Service_type"},
                       {"serviceName", "Service_name"}, {"immunizationName", "Immunization_name"},
                       {"dosage", "Dosage"}, {"instruction", "Instruction"}})},
    };
}

// ---- PatientWalletState

PatientWalletState::PatientWalletState() : shownDate_(Clock::today()) {
    using HIS_LOCAL::walletEntry;
    entries_ = {
        walletEntry("Б. Болд", "УБ90010112", "99112233", "2025-03-07 09:15", true, 100000),
        walletEntry("Б. Болд", "УБ90010112", "99112233", "2025-03-07 10:40", false, 35000),
        walletEntry("Д. Сараа", "ЧД85120345", "88114455", "2025-03-08 11:05", true, 50000),
        walletEntry("Д. Сараа", "ЧД85120345", "88114455", "2025-03-08 12:30", false, 25000),
    };
}

QStringList PatientWalletState::tabTitles() {
    // translatesTitle() recognises "MRI" by its text, so that title has to change in both places.
    return {QStringLiteral("History"), QStringLiteral("lab_images"), QStringLiteral("MRI"), QStringLiteral("Billing"),
            QStringLiteral("Wallet")};
}

QStringList PatientWalletState::tableHeadings() {
    return {QStringLiteral(" "),       QString(),          QStringLiteral("RD number"),
            QStringLiteral("Cellphone"), QStringLiteral("Date"), QStringLiteral("Services"),
            QStringLiteral("Payment type"), QStringLiteral("Payment status"), QStringLiteral("Amount")};
}

// Each arg() fills the lowest marker left, so the calls must stay in the order month, day, year.
// Month and day are padded to two digits: 7 March 2025 gives "03-р сарын 07, 2025".
QString PatientWalletState::shownDateText() const {
    return QStringLiteral("%1-р сарын %2, %3")
        .arg(shownDate_.month(), 2, 10, QLatin1Char('0'))
        .arg(shownDate_.day(), 2, 10, QLatin1Char('0'))
        .arg(shownDate_.year());
}

// A fixed text: neither entries_ nor the typed amount changes it.
QString PatientWalletState::balanceText() const { return QStringLiteral("75,000₮"); }

// Digits are not grouped, so 100000 becomes "100000₮".
QString PatientWalletState::amountLabel(const TableWallet& entry) {
    return QString::number(entry.amount) + QStringLiteral("₮");
}

} // namespace his

#include "moc_registry_layouts.cpp"
