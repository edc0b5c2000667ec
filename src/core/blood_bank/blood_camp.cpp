/*
 * Keeps the donation camps of a screen in memory and runs the form that creates or edits one. The
 * form's provider seeds its field texts from a camp or from the opening time, takes the engine's
 * reports through onChangeValues(), and on save() validates, builds a BloodCamp and hands it to
 * the callback it was given. CampsProvider stores camps under integer keys, emits changed() after
 * each real change and feeds its grid from the same vector, so a reload of the grid shows the list
 * of that moment.
 */
#include "core/blood_bank/blood_camp.h"

#include <algorithm>
#include <utility>

#include <QPointer>

#include "core/app/table/table_row.h"
#include "core/base/clock.h"
#include "core/base/schema.h"
#include "core/blood_bank/blood_bank_grid.h"
#include "core/store/translator.h"

namespace his {

// Ties every member of BloodCamp to its key; the four date-times go through s.date(), the rest
// through s.field(). A member added to the struct needs its line here to be part of the record.
void BloodCamp::describe(Schema<BloodCamp>& s) {
    using C = BloodCamp;
    s.field("name", &C::name);
    s.date("campProposedStartDate", &C::campProposedStartDate);
    s.date("campProposedEndDate", &C::campProposedEndDate);
    s.date("campStartDate", &C::campStartDate);
    s.date("campEndDate", &C::campEndDate);
    s.field("type", &C::type);
    s.field("venue", &C::venue);
    s.field("expectedDonors", &C::expectedDonors);
    s.field("status", &C::status);
    s.field("remarks", &C::remarks);
    s.field("note", &C::note);
    s.field("inCharge", &C::inCharge);
}
HIS_RECORD_DEFAULTS(BloodCamp)

// ---- The list

CampsProvider::CampsProvider(QObject* parent) : QObject(parent) {}

// Keys come from a counter that only grows, so a deleted camp's key is not given out again: after
// keys 1 and 2, deleting 2 still makes the next camp 3. Code holding an old key therefore cannot
// hit a newer camp.
int CampsProvider::addCamp(BloodCamp camp) {
    const int key = nextKey_++;
    camps_.push_back(CampRow{key, std::move(camp)});
    emit changed();
    return key;
}

bool CampsProvider::replaceCamp(int key, BloodCamp camp) {
    auto it = std::find_if(camps_.begin(), camps_.end(), [key](const CampRow& r) { return r.key == key; });
    if (it == camps_.end()) return false;
    // Only the camp is exchanged; the row keeps its key and its place in the list.
    it->camp = std::move(camp);
    emit changed();
    return true;
}

bool CampsProvider::deleteCamp(int key) {
    // Keys are unique, so at most one row goes. An unknown key removes nothing and returns before
    // changed() is emitted.
    if (std::erase_if(camps_, [key](const CampRow& r) { return r.key == key; }) == 0) return false;
    emit changed();
    return true;
}

std::shared_ptr<AppTableMeta> CampsProvider::gridMeta() {
    using K = EnumTableColumnType;
    using R = CampRow;
    AppTableColumnMeta status = recordColumn<R>("status", "Camp_status", [](const R& r) { return r.camp.status; });
    // The approval status is kept as its option key and shown in the current language.
    status.cellText = [](const TableRow& row) {
        const R* r = row.as<R>();
        return r && r->camp.status ? translate(*r->camp.status) : QString();
    };
    TableColumns columns{
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, recordColumn<R>("campStartDate", "Date", [](const R& r) { return r.camp.campStartDate; }, K::datetime)},
        {2, recordColumn<R>("name", "Camp_name", [](const R& r) { return r.camp.name; })},
        // A camp names no organizer yet.
        {3, readOnlyColumn("", "Organizer")},
        {4, recordColumn<R>("inCharge", "Incharge", [](const R& r) { return r.camp.inCharge; })},
        {5, recordColumn<R>("expectedDonors", "Expected_donor", [](const R& r) { return r.camp.expectedDonors; })},
        {6, recordColumn<R>("campEndDate", "End_date/time", [](const R& r) { return r.camp.campEndDate; }, K::datetime)},
        {7, std::move(status)},
    };
    // The grid's description is shared and may outlive this provider. The QPointer turns null when
    // the provider is destroyed, and a later fetch then serves an empty list instead of reading
    // through a dangling pointer.
    const QPointer<CampsProvider> self(this);
    TablePageSource fetch = [self](BaseFilter filter) {
        TableRows rows;
        if (self)
            for (const CampRow& r : self->camps_) rows.push_back(TableRow::of(r));
        // The rows are gathered afresh for each fetch and the filter goes to localPageSource,
        // which answers from these rows without a server call.
        return localPageSource(std::move(rows))(std::move(filter));
    };
    return bloodBankGridMeta(kTableKey, EnumTableType::full, false, std::move(fetch), std::move(columns));
}

// ---- The requisition form

const std::vector<std::string>& BloodCampDetailsProvider::venueTypes() {
    static const std::vector<std::string> keys{"Hospital", "School", "Community", "Other"};
    return keys;
}

const std::vector<std::string>& BloodCampDetailsProvider::approvalStatuses() {
    static const std::vector<std::string> keys{"APPROVED", "PENDING", "REJECTED"};
    return keys;
}

// A camp passed along with the create mode is ignored, and another mode without a camp starts like
// a new form. openingTime_ is declared before state_ and set before the body runs, which
// initValues() relies on. The ids given to state_ are the fields that must be filled.
BloodCampDetailsProvider::BloodCampDetailsProvider(SaveCamp onSave, DialogType mode, std::optional<BloodCamp> camp,
                                                   QObject* parent)
    : QObject(parent), onSave_(std::move(onSave)), mode_(mode), openingTime_(formDateTimeText(Clock::now())),
      state_({proposedStart, start, proposedEnd, end, name}) {
    initValues(mode == DialogType::create ? std::nullopt : camp);
}

void BloodCampDetailsProvider::initValues(const std::optional<BloodCamp>& camp) {
    FormFieldValues v;
    if (!camp) {
        // The opening time is read back from its minute-precision text, so start and end differ by
        // exactly the camp length: opened at 20:30, the end fields show 02:30 of the next day. The
        // name is left unset, which keeps a new form incomplete until one is typed.
        const std::optional<DateTime> opened = parseFormDateTime(openingTime_);
        const QString later = opened ? formDateTimeText(opened->addSeconds(kCampLengthSeconds)) : openingTime_;
        v[proposedStart] = openingTime_;
        v[start] = openingTime_;
        v[proposedEnd] = later;
        v[end] = later;
        v[approvalStatus] = QString::fromStdString(approvalStatuses().front());
        state_.reset(std::move(v));
        return;
    }
    // An absent date becomes an empty text, not the opening time, so a stored camp without one of
    // its four dates counts as incomplete until it is filled.
    const auto date = [](const std::optional<DateTime>& at) { return at ? formDateTimeText(*at) : QString(); };
    const auto text = [](const std::optional<std::string>& t) { return BloodBankFormState::textOf(t); };
    v[proposedStart] = date(camp->campProposedStartDate);
    v[start] = date(camp->campStartDate);
    v[proposedEnd] = date(camp->campProposedEndDate);
    v[end] = date(camp->campEndDate);
    v[name] = text(camp->name);
    v[venue] = text(camp->venue);
    v[venueType] = text(camp->type);
    v[expectedDonors] = BloodBankFormState::numberText(camp->expectedDonors);
    v[inCharge] = text(camp->inCharge);
    v[approvalStatus] = text(camp->status);
    v[remarks] = text(camp->remarks);
    v[note] = text(camp->note);
    state_.reset(std::move(v));
}

// Decides which fields are choices: a list means the engine reports positions for that id, nullptr
// means its text is taken as typed. A new choice field needs its case here, or its position would
// be stored as text.
const std::vector<std::string>* BloodCampDetailsProvider::optionsOf(int id) {
    switch (id) {
    case venueType: return &venueTypes();
    case approvalStatus: return &approvalStatuses();
    default: return nullptr;
    }
}

QString BloodCampDetailsProvider::selected(Field dropdown) const {
    const std::vector<std::string>* options = optionsOf(dropdown);
    if (!options) return QStringLiteral("-1");
    return BloodBankFormState::selectedFor(*options, state_.textOrNone(dropdown));
}

void BloodCampDetailsProvider::onChangeValues(const FormFieldValues& values) {
    for (const auto& [id, text] : values) {
        if (const std::vector<std::string>* options = optionsOf(id)) {
            // The option key is stored, not the position. A report that names no option, such as
            // "-1", leaves the held key alone, so a stored status outside the list survives even
            // though selected() shows it as "-1".
            if (const auto key = BloodBankFormState::codeAt(*options, text)) state_.set(id, QString::fromStdString(*key));
            continue;
        }
        state_.set(id, text);
    }
    // Emitted once per report, after all of its values are in, so listeners do not see a
    // half-applied form.
    emit changed();
}

// Reports the first problem only: missing required fields, without naming one, then unreadable
// dates in form order, then the donor count. A count of "12.5" is unreadable, while an empty one
// passes because the field is not required.
BloodCampDetailsProvider::Problem BloodCampDetailsProvider::validate() const {
    if (!state_.isComplete()) return {Problem::incomplete};
    struct DateField {
        Field id;
        const char* key;
    };
    static constexpr DateField dates[] = {{proposedStart, "Camp_proposed_start_date"},
                                          {start, "Camp_start_time"},
                                          {proposedEnd, "Camp_proposed_end_date"},
                                          {end, "Camp_end_time"}};
    for (const DateField& d : dates)
        if (state_.holdsUnreadableDate(d.id)) return {Problem::unreadable, d.key};
    if (state_.holdsUnreadableNumber(expectedDonors)) return {Problem::unreadable, "Expected_donors"};
    return {};
}

BloodCamp BloodCampDetailsProvider::build() const {
    const std::optional<DateTime> opened = parseFormDateTime(openingTime_);
    // An empty or unreadable date falls back to the opening time. On the way through save() this
    // does not come into play, since validate() has already refused such dates; it matters to
    // callers that use build() directly.
    const auto date = [&](int id) {
        const std::optional<DateTime> at = state_.dateTime(id);
        return at ? at : opened;
    };
    BloodCamp c;
    c.name = state_.textOrNone(name);
    c.venue = state_.textOrNone(venue);
    c.type = state_.textOrNone(venueType);
    c.campProposedStartDate = date(proposedStart);
    c.campStartDate = date(start);
    c.campProposedEndDate = date(proposedEnd);
    c.campEndDate = date(end);
    // An empty donor count is built as 0, not as an absent value.
    c.expectedDonors = state_.wholeNumber(expectedDonors).value_or(0);
    c.inCharge = state_.textOrNone(inCharge);
    c.status = state_.textOrNone(approvalStatus);
    c.remarks = state_.textOrNone(remarks);
    c.note = state_.textOrNone(note);
    return c;
}

// A true answer means the form passed validation; with no callback set, nothing is handed on and
// the answer is still true.
bool BloodCampDetailsProvider::save() {
    if (validate().kind != Problem::none) return false;
    if (onSave_) onSave_(build());
    return true;
}

} // namespace his

#include "moc_blood_camp.cpp"
