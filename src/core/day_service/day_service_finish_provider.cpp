/*
 * Holds the choices made in the two finish dialogs and derives from them what is shown. One
 * outcome code steers the finish dialog: the predicates compare it, and save() asks one of them
 * whether there is a drawing to write. Choices come in through the change methods, which drop
 * codes and positions they do not know and otherwise emit changed(), even when the value stays the
 * same. setDrawing() has to come before save(), which takes the strokes last set. The going-home
 * checklist is a separate holder with its own ticks.
 */
#include "core/day_service/day_service_finish_provider.h"

#include <algorithm>
#include <utility>

#include <QUrl>

#include "core/app/url_opener.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Each blank-separated word with its first letter in upper case and the rest in lower case.
QString capitalizeWords(const QString& text) {
    // Splitting at single blanks keeps the empty parts between them, so a double blank survives
    // the join: "I  KNOW" becomes "I  Know".
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// The sign is tested before the cast, which would turn -1 into a huge unsigned number.
bool inRange(int index, std::size_t size) { return index >= 0 && std::size_t(index) < size; }

} // namespace HIS_LOCAL
} // namespace

DayServiceFinishProvider::DayServiceFinishProvider(Patient patient, QObject* parent)
    : QObject(parent), patient_(std::move(patient)) {}

std::vector<DropdownItem> DayServiceFinishProvider::outcomeItems() {
    return {
        DropdownItem(translate("Treatment_is_over"), QString::fromLatin1(kFinished)),
        DropdownItem(translate("Cancellation_at_your_own_request"), QString::fromLatin1(kCancelled)),
        DropdownItem(translate("Abandoned_treatment"), QString::fromLatin1(kAbandoned)),
        DropdownItem(translate("Abandoned_treatment_-_Re-contact_is_essential"),
                     QString::fromLatin1(kAbandonedUnreachable)),
    };
}

// outcome_ is a std::string, so comparing it with the const char* codes compares the text and not
// the addresses.
bool DayServiceFinishProvider::showsContacts() const {
    return outcome_ == kAbandoned || outcome_ == kAbandonedUnreachable;
}
bool DayServiceFinishProvider::showsDescription() const { return outcome_ != kCancelled; }
bool DayServiceFinishProvider::showsRefusal() const { return outcome_ == kCancelled; }
bool DayServiceFinishProvider::showsBoard() const { return outcome_ == kFinished; }

QStringList DayServiceFinishProvider::acknowledgementTexts() {
    // The capitalising runs on the translated text; the key handed to translate() stays in upper
    // case, as the lookup needs it.
    return {HIS_LOCAL::capitalizeWords(translate(
                "I UNDERSTAND THAT THE ABOVE COMPLICATION LIST IS NOT COMPLETE AND I KNOW THAT I CAN RECEIVE ADDITIONAL INFORMATION IF I WANT TO.")),
            translate(
                "Physicians and hospitals are not to be blamed for any consequences that may arise from the refusal of health care.")};
}

QStringList DayServiceFinishProvider::reasonTexts() {
    // The order counts: showsOtherReason() reads reasons_[3], so "Other (specify below)" has to
    // stay fourth.
    return {translate("A_minor"), translate("Unconscious"), translate("Mental_illness"),
            translate("Other (specify below)")};
}

std::vector<DayServiceFinishProvider::ContactLine> DayServiceFinishProvider::contactLines() const {
    std::vector<ContactLine> lines;
    int number = 0;
    for (const PersonContact& contact : patient_.contact) {
        // A contact without a use or phone still gets its line and number: a second contact with
        // use "home" and no phone reads "2. home : " and carries an empty phone.
        const QString phone = QString::fromStdString(contact.phone.value_or(""));
        lines.push_back({QString::number(++number) + QStringLiteral(". ") +
                             QString::fromStdString(contact.use.value_or("")) + QStringLiteral(" : ") + phone,
                         phone});
    }
    return lines;
}

QString DayServiceFinishProvider::refusalLastName() const {
    return patient_.name.empty() ? QString() : QString::fromStdString(patient_.name.front().lastName.value_or(""));
}

QString DayServiceFinishProvider::refusalFirstName() const {
    return patient_.name.empty() ? QString() : QString::fromStdString(patient_.name.front().firstName.value_or(""));
}

void DayServiceFinishProvider::onChangeSelectedOption(const std::string& value) {
    // Since this is the only place that sets outcome_ after its initial "finished", the check
    // keeps it to the four known codes.
    if (value != kFinished && value != kCancelled && value != kAbandoned && value != kAbandonedUnreachable) return;
    outcome_ = value;
    emit changed();
}

void DayServiceFinishProvider::onChangeSelected2(int index, bool value) {
    if (!HIS_LOCAL::inRange(index, acknowledged_.size())) return;
    acknowledged_[std::size_t(index)] = value;
    emit changed();
}

void DayServiceFinishProvider::onChangeSelectedReason(int index, bool value) {
    if (!HIS_LOCAL::inRange(index, reasons_.size())) return;
    reasons_[std::size_t(index)] = value;
    emit changed();
}

QString DayServiceFinishProvider::telAddress(const QString& phone) {
    QString kept;
    // isDigit() also accepts digits of other scripts, so the limit of 128 keeps ASCII ones only.
    // "(01) 23-45 ext" is reduced to "01 23-45 " and, once trimmed, gives "tel:01 23-45".
    for (const QChar c : phone)
        if (c.isDigit() && c.unicode() < 128) kept.append(c);
        else if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char(' ')) kept.append(c);
    // Trimming comes before the test for emptiness, so a phone made only of blanks yields no
    // address.
    kept = kept.trimmed();
    return kept.isEmpty() ? QString() : QStringLiteral("tel:") + kept;
}

std::optional<QString> DayServiceFinishProvider::call(const QString& phone) {
    const QString address = telAddress(phone);
    const QUrl url(address);
    // The tests run left to right, so the system is asked to open only an address that is not
    // empty and that it says it can open. No value means success; each other case falls through to
    // the error text.
    if (!address.isEmpty() && urlOpener().canOpen(url) && urlOpener().open(url)) return std::nullopt;
    return translate("Could_not_launch") + QLatin1Char(' ') + (address.isEmpty() ? QStringLiteral("tel:") : address);
}

QCoro::Task<DayServiceFinishProvider::SaveResult> DayServiceFinishProvider::save(DrawingWriter writer) {
    SaveResult result;
    // An empty std::function throws when called, so a missing writer ends here with the default
    // result, just like an outcome without a board.
    if (!showsBoard() || !writer) co_return result;
    // The writer gets a copy, so drawing_ stays in place and a failed save can be repeated.
    DrawingPoints points = drawing_;
    result.write = co_await writer(std::move(points));
    // Both conditions are needed: a write that reports no error but names no file does not count
    // as kept. The writer's error stays readable in result.write.
    result.drawingKept = result.write.error.isEmpty() && !result.write.path.isEmpty();
    co_return result;
}

QStringList DayServiceFinishTodayProvider::rowTexts() {
    // Six texts stand against five ticks: "Check_all" has no tick of its own, so text positions
    // run one ahead of tick positions.
    return {translate("Check_all"),
            translate("Client’s_vital_signs_are_stable"),
            translate("The_client_is_fully_capable_returning_home"),
            translate("The_client's_illness_is_not_life-threatening"),
            translate("The_client_does_not_need_to_receive_medical_care_24_hours_a_day"),
            translate("The_client_does_not_need_to_repeat_the_test_within_24_hours")};
}

bool DayServiceFinishTodayProvider::isAllSelected() const {
    return std::all_of(ticks_.begin(), ticks_.end(), [](bool tick) { return tick; });
}

void DayServiceFinishTodayProvider::onChangeSelected(int index, bool value) {
    if (!HIS_LOCAL::inRange(index, ticks_.size())) return;
    ticks_[std::size_t(index)] = value;
    emit changed();
}

void DayServiceFinishTodayProvider::toggleCheckAll(bool value) {
    // Sets or clears all five ticks under a single signal, so listeners do not see a half-changed
    // list.
    ticks_.fill(value);
    emit changed();
}

} // namespace his

#include "moc_day_service_finish_provider.cpp"
