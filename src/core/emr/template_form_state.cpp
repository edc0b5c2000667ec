/*
 * Keeps the state of one clinical template form from loading through editing to saving. Answers
 * live in values_, a flat JSON map keyed by slash-separated node paths, with parts such as "|code"
 * or "|ordinal" after the path. Loading brings together the template record, element tree, inputs
 * and saved fill; a walk of the tree then builds the lookup tables and writes defaults where no
 * answer is held. Inputs and stored values have to be in place before that walk, and a saved fill
 * that arrives before the tree is parked until it ends. Edits go through handlers that write
 * values_, refresh derived values or visibility and tell the owner's callback. Work that suspends
 * holds a slot ticket and tests it after resuming, before it touches the form again.
 */
#include "core/emr/template_form_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include "core/app/profile_menu_provider.h"
#include "core/app/ui_ports.h"
#include "core/base/checked_math.h"
#include "core/base/date_time.h"
#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/string_extensions.h"
#include "core/base/workstation_keys.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/record_templates_state.h"
#include "core/net/pms_api.h"
#include "core/net/reply_message.h"
#include "core/store/clinical_vocabularies.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "core/templates/template_bodies.h"
#include "core/templates/value_map.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Logs and swallows the failure, so a coroutine that calls this from its catch block runs on to
// the lines that lower its loading flags.
void stepFailed(const char* step, const std::exception& error) {
    diag::printError(std::string("Template form: ") + step + ": " + error.what());
}

// The list holds one id, which is why getGroupedTemplate() can take the first element tree of the
// reply as its own.
CreateBodyTemplateIds templateIdsBody(const std::string& templateId) {
    CreateBodyTemplateIds body;
    body.templateIds = std::vector<std::string>{templateId};
    return body;
}

// For these types an answer counts as given when path + "|code" is held, not the bare path;
// setInitialValue() picks the key to test by this.
bool isCodedKind(const std::string& type) {
    return type == "DV_ORDINAL" || type == "DV_CODED_TEXT" || type == "CODE_PHRASE";
}

// A value is held unless the key is absent, null or an empty text.
bool holdsValue(const Json& values, const std::string& key) {
    // Numbers and false count as held, so a stored 0 is not replaced by a default.
    const auto it = values.find(key);
    if (it == values.end() || it->is_null()) return false;
    return !(it->is_string() && it->get_ref<const std::string&>().empty());
}

// The first code of the input's first entry whose value is `code`.
const TemplateElementInputCode* firstCodeOf(const TemplateInput& input, std::string_view code) {
    // The result points into `input`, so it may be used only while that object lives and its code
    // list is unchanged.
    if (input.inputs.empty()) return nullptr;
    for (const TemplateElementInputCode& c : input.inputs.front().codes)
        if (c.value && *c.value == code) return &c;
    return nullptr;
}

// A number, or numeric text; anything else is 0.
double numberAt(const Json& values, const std::string& key) {
    const auto it = values.find(key);
    if (it == values.end()) return 0;
    if (it->is_number()) return it->get<double>();
    // Text that does not parse becomes 0, which applyBmiRule() treats the same as a missing
    // measurement.
    if (it->is_string()) return StringExtensions::toDecimal(it->get_ref<const std::string&>()).value_or(0);
    return 0;
}

// An integer, or the text of one; anything else is 0.
std::int64_t integerOf(const Json& value) {
    if (value.is_number_integer()) {
        // An unsigned number counts as an integer too, and one above the signed maximum, such as
        // 9223372036854775808, would not survive the conversion below.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return 0;
        return value.get<std::int64_t>();
    }
    if (!value.is_string()) return 0;
    const std::string& text = value.get_ref<const std::string&>();
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text has to be consumed: "12" gives 12, while "12a", "+5" and an empty text give
    // 0.
    return ec == std::errc() && end == text.data() + text.size() ? n : 0;
}

// The name of a path segment: without its repeat index and suffix ("a1:0|ordinal" is "a1").
std::string_view segmentName(std::string_view segment) { return segment.substr(0, segment.find_first_of(":|")); }

// Where the first segment of `key` named `abv` begins; none when no segment has that name.
std::optional<std::size_t> segmentAt(std::string_view key, std::string_view abv) {
    // Compares whole segments, so a short name does not match inside a longer one. In
    // "/a1:0/a12|ordinal" the segments start at 0 (empty, before the leading slash), 1 and 6;
    // looking for "a12" returns 6 and looking for "a1" returns 1.
    std::size_t start = 0;
    while (start <= key.size()) {
        const std::size_t slash = key.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? key.size() : slash;
        if (segmentName(key.substr(start, end - start)) == abv) return start;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return std::nullopt;
}

// The path with every ":<digits>/" made "/", split at "/", its last part left out.
std::vector<std::string> groupParts(const std::string& path) {
    // The pattern needs a slash after the digits, so an index on the last segment is left alone,
    // which does no harm as that segment is dropped. "/a1:0/a2/a3:1" becomes "/a1/a2/a3:1" and
    // yields "", "a1", "a2"; the empty first part comes from the leading slash.
    static const QRegularExpression index(QStringLiteral(":\\d+/"));
    const QString plain = QString::fromStdString(path).replace(index, QStringLiteral("/"));
    std::vector<std::string> parts;
    for (const QString& part : plain.split(QLatin1Char('/'))) parts.push_back(part.toStdString());
    if (!parts.empty()) parts.pop_back();
    return parts;
}

// The keys of a stored map as the repeat load walks them. A deep key names the node at its end
// ("ar203:1/ar219/ar222/ar225"); the instance to add below the repeated node is the child on the
// key's way ("ar219", whose copy carries the index through the whole way), so the part after the
// last index is cut to its first segment. A key whose part after the index is one segment stays.
Json repeatKeys(const Json& stored) {
    Json out = Json::object();
    if (!stored.is_object()) return out;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // The "|..." part is cut first, so the several entries of one coded answer share a single
        // base path.
        const std::string_view base = std::string_view(it.key()).substr(0, it.key().find('|'));
        // A key without an index names no repeat, so there is nothing to raise for it.
        if (base.find(':') == std::string_view::npos) continue;
        std::vector<std::string> parts = StringExtensions::splitOpenEhrKeyByNumber(base);
        // Cuts only when the last part is plain path text directly behind an index; a key that
        // ends in its index is kept whole.
        if (parts.size() >= 2 && !parts.back().starts_with(':') && parts[parts.size() - 2].starts_with(':')) {
            std::string& last = parts.back();
            // A leading slash belongs to the first segment, so the search starts behind it: in
            // "/ar219/ar222/ar225" the slash at 6 is found and "/ar219" remains. Starting at 0
            // would cut the part to nothing.
            const std::size_t slash = last.find('/', last.starts_with('/') ? 1 : 0);
            if (slash != std::string::npos) last.resize(slash);
        }
        std::string key;
        for (const std::string& part : parts) key += part;
        // The keys alone matter to the repeat load, so the value is null; keys that became equal
        // through the cuts collapse into one entry.
        out[key] = nullptr;
    }
    return out;
}

// The "message" of a reply's JSON body, else the reply's own message.
std::string serverMessage(const ResponseHelper<>& reply) {
    // A body that is not JSON fails the object test below and falls through to the reply's own
    // message, then to its error text, then to an empty string.
    const Json body = parseJsonOrDiscarded(reply.body.value_or(""));
    if (body.is_object()) {
        const auto it = body.find("message");
        if (it != body.end() && it->is_string()) return it->get<std::string>();
    }
    return reply.ownMessage().value_or(reply.error.value_or(""));
}

// Name and size are read from disk here, so the file has to be completely written before this is
// called.
PickedFile fileAt(const QString& path) {
    const QFileInfo info(path);
    return PickedFile{path, info.fileName(), info.size()};
}

// Goes through the full template's own serialisation, so the inputs come out in the same shape as
// inside a filled template.
Json inputsJson(const KeyedList<TemplateInput>& inputs) {
    LcOpenErhFullTemplate filled;
    filled.inputs = inputs;
    return filled.toJson()["inputs"];
}

} // namespace HIS_LOCAL
} // namespace

// Starts the loads in an order that matters: inputs are indexed before the tree is walked, and the
// saved fill is requested last, when isTemplateLoading_ already tells whether it has to wait.
// QCoro tasks run at once up to their first suspension, so the calls cast to void start work that
// finishes later.
FormTemplateDialogProvider::FormTemplateDialogProvider(FormTemplateDialogView& view, FormTemplateSetup setup,
                                                       QObject* parent)
    : QObject(parent), view_(view), setup_(std::move(setup)), bmiNotify_(new DelayTimer(this)) {
    bmiNotify_->setSingleShot(true);
    bmiNotify_->setInterval(kBmiNotifyDelay);
    // The BMI rule stores its result immediately but announces it through this single-shot timer
    // instead of emitting the signal itself.
    connect(bmiNotify_, &DelayTimer::timeout, this, &FormTemplateDialogProvider::changed);
    templateRecord_ = setup_.templateRecord;
    templateElement_ = setup_.templateElement;
    if (!templateRecord_) (void)getTemplate();
    getLocalConfig();
    // Comes before both branches below, because defaults of coded nodes are looked up among the
    // inputs; a successful inputs request later replaces this set.
    setInputs(setup_.inputs.value_or(KeyedList<TemplateInput>{}));
    // A hand-built template or a tree handed in by the caller needs no request, so values,
    // defaults and visibility are ready when the constructor returns, apart from defaults that
    // wait for a value set search.
    if (isStaticTemplate() || templateElement_) {
        isTemplateLoading_ = false;
        loadInitialValues();
        onLoadTemplateElement();
    } else {
        (void)getGroupedTemplate();
    }
    (void)getResult();
}

FormTemplateDialogProvider::~FormTemplateDialogProvider() = default;

bool FormTemplateDialogProvider::isStaticTemplate() const { return isHandBuiltTemplate(setup_.templateId); }

bool FormTemplateDialogProvider::isVisible(const std::string& id) const {
    // An id without an entry counts as visible, so nodes show before the walk has registered them.
    const auto it = visibility_.find(id);
    return it == visibility_.end() || it->second;
}

// The pointer refers into inputs_ and is invalid after the next setInputs(); code that suspends
// has to work on a copy.
const TemplateInput* FormTemplateDialogProvider::inputOf(const std::string& abv) const {
    const auto it = inputAt_.find(abv);
    return it == inputAt_.end() ? nullptr : &inputs_[it->second].second;
}

void FormTemplateDialogProvider::setInputs(KeyedList<TemplateInput> inputs) {
    inputs_ = std::move(inputs);
    inputAt_.clear();
    // inputAt_ stores positions in inputs_, so both have to be replaced together. With a repeated
    // abbreviation, try_emplace keeps the position of the first entry.
    for (std::size_t i = 0; i < inputs_.size(); ++i) inputAt_.try_emplace(inputs_[i].first, i);
}

// --- Loading

QCoro::Task<void> FormTemplateDialogProvider::getTemplate() {
    const LoadSlot::Ticket ticket = templateSlot_.begin();
    try {
        const auto reply = co_await EncounterRepoImpl::instance().getTemplate(setup_.templateId);
        // On a failed reply the record stays as it was; when there is none, templateName() shows
        // the template id and filledTemplate() builds a bare record from it.
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        templateRecord_ = *reply.result;
        emit changed();
    } catch (const std::exception& e) {
        HIS_LOCAL::stepFailed("template", e);
    }
}

void FormTemplateDialogProvider::getLocalConfig() {
    autoSave_ = templateSettingIsTrue(workstation::emrTemplateAutoSave);
}

// Fetches the tree, then the inputs, and only then loads values and walks the tree. An exception
// in between skips the rest of the try block but still reaches the end, where the loading flag is
// lowered and a parked fill is applied.
QCoro::Task<void> FormTemplateDialogProvider::getGroupedTemplate() {
    const LoadSlot::Ticket ticket = treeSlot_.begin();
    isTemplateLoading_ = true;
    emit changed();
    const CreateBodyTemplateIds body = HIS_LOCAL::templateIdsBody(setup_.templateId);
    try {
        const auto elements = co_await EncounterRepoImpl::instance().getEncounterTemplateElements(body);
        if (!ticket) co_return;
        if (elements.isSuccess && elements.result && !elements.result->elements.empty())
            templateElement_ = elements.result->elements.front().second;
        const auto inputs = co_await EncounterRepoImpl::instance().getEncounterTemplateElementsInputsByAbv(body);
        if (!ticket) co_return;
        if (inputs.isSuccess && inputs.result) setInputs(inputs.result->inputs);
        // Values come before the walk, since a default is written only where no answer is held; in
        // the opposite order the initial values would replace the defaults.
        loadInitialValues();
        onLoadTemplateElement();
    } catch (const std::exception& e) {
        HIS_LOCAL::stepFailed("template elements", e);
    }
    if (!ticket) co_return;
    isTemplateLoading_ = false;
    emit changed();
    // Handlers of the signal just emitted may have ended this load, so the ticket is tested again
    // before the parked fill is touched.
    if (!ticket || !pendingFill_) co_return;
    // Taking the fill out empties pendingFill_, so the same fill cannot be applied a second time.
    std::optional<Json> fill = std::exchange(pendingFill_, std::nullopt);
    resultRead(std::move(fill));
}

void FormTemplateDialogProvider::loadInitialValues() {
    // Replaces values_ as a whole; without initial values the map is left as it is.
    if (setup_.initialValues) values_ = updateValuesAndClusterCount(*setup_.initialValues);
}

void FormTemplateDialogProvider::onLoadTemplateElement() {
    // Must be set before the walk: setInitialValueCodedText() copies this ticket and writes
    // nothing when there is none.
    defaults_ = defaultsSlot_.begin();
    if (templateElement_) {
        const TemplateNodes top = templateElement_->childs;
        walk(top, "", nullptr);
    }
    // Runs after the whole walk, because a rule may depend on a node that comes later in the tree
    // and needs that node's path and entry.
    visibilityCheckAllItems();
    emit changed();
    if (setup_.onTemplateLoaded) setup_.onTemplateLoaded(nodeByAbv_.entries());
}

// Goes depth first and registers a parent before its children, whose paths extend the parent's
// path. A top node has no parent and stands in for it when its own path is built.
void FormTemplateDialogProvider::walk(const TemplateNodes& nodes, const std::string& prefix,
                                      const TemplateElementChild* parent) {
    for (const TemplateNode& node : nodes) {
        if (!node) continue;
        const std::string path = ValueMap::nodePath(prefix, parent ? *parent : *node, *node);
        const std::string id = node->id.value_or("");
        // On a second walk an id keeps the visibility it had, as try_emplace does not overwrite;
        // the rule check afterwards settles nodes that have a condition.
        visibility_.try_emplace(id, true);
        pathById_.add(id, path);
        nodeById_.add(id, node);
        nodeByAbv_.add(node->abv.value_or(""), node);
        setInitialValue(path, node);
        const TemplateNodes children = node->childs;
        walk(children, path, node.get());
    }
}

QCoro::Task<void> FormTemplateDialogProvider::getResult() {
    // Non-empty values from the caller take precedence over the server's saved fill; an empty
    // object does not count as handed in.
    const bool handedIn = setup_.initialValues && setup_.initialValues->is_object() && !setup_.initialValues->empty();
    if (!setup_.visitId || setup_.visitId->empty() || handedIn) co_return;
    const LoadSlot::Ticket ticket = resultSlot_.begin();
    isLoading_ = true;
    emit changed();
    std::optional<Json> fill;
    try {
        const auto reply = co_await EncounterRepoImpl::instance().getCurrentFill(setup_.templateId, *setup_.visitId);
        if (!ticket) co_return;
        if (reply.isSuccess && reply.result) fill = reply.result->values;
    } catch (const std::exception& e) {
        HIS_LOCAL::stepFailed("saved fill", e);
    }
    if (!ticket) co_return;
    // Repeats can only be raised in a known tree: a fill that comes first waits for it.
    if (fill && isTemplateLoading_) {
        // isLoading_ stays raised while the fill is parked; resultRead() lowers it once
        // getGroupedTemplate() passes the fill on.
        pendingFill_ = std::move(fill);
        co_return;
    }
    // Called without a fill too, after a failed request or an empty reply, since resultRead() is
    // what ends the loading state.
    resultRead(std::move(fill));
}

// A fill replaces the whole map, including defaults the walk wrote earlier, so visibility is
// worked out again from the new answers.
void FormTemplateDialogProvider::resultRead(std::optional<Json> fill) {
    if (fill) {
        values_ = updateValuesAndClusterCount(*fill);
        visibilityCheckAllItems();
        if (setup_.onResultLoaded && !nodeByAbv_.empty() && !values_.empty()) {
            // The callback may destroy this form; the guarded pointer then turns null and the
            // members below are not touched.
            const QPointer<FormTemplateDialogProvider> self(this);
            setup_.onResultLoaded(filledTemplate());
            if (!self) return;
        }
    }
    isLoading_ = false;
    ++refreshKey_;
    emit changed();
}

// Loads in two passes when there is a tree. The first gets only the shortened repeat keys together
// with the tree, so that it gains the repeated instances, and its returned map is dropped; the
// second gets the full stored map without the tree and produces the values. Hand-built templates
// have no repeats to raise and take one pass.
Json FormTemplateDialogProvider::updateValuesAndClusterCount(const Json& stored) {
    if (isStaticTemplate()) return ValueMap::loadStored(stored, nullptr, true);
    if (templateElement_) (void)ValueMap::loadStored(HIS_LOCAL::repeatKeys(stored), &*templateElement_);
    return ValueMap::loadStored(stored, nullptr);
}

// Returns a snapshot; later edits to the form do not reach it.
LcOpenErhFullTemplate FormTemplateDialogProvider::filledTemplate() const {
    LcOpenErhFullTemplate filled;
    filled.templateRecord = templateRecord_ ? *templateRecord_ : Template(setup_.templateId);
    filled.values = values_;
    filled.templateElement = templateElement_;
    filled.inputs = inputs_;
    return filled;
}

// --- Defaults

void FormTemplateDialogProvider::setInitialValue(const std::string& path, const TemplateNode& node) {
    if (!node || !node->defaultValue) return;
    const std::string type = node->type.value_or("");
    // An answer that is already held wins over the default, whether it came from the caller or
    // from an earlier step.
    if (HIS_LOCAL::holdsValue(values_, HIS_LOCAL::isCodedKind(type) ? path + "|code" : path)) return;
    const std::string& given = *node->defaultValue;
    if (type == "DV_DATE" || type == "DV_DATE_TIME") {
        // An unreadable date leaves an empty text, which holdsValue() still regards as no answer.
        const std::optional<DateTime> at = DateTime::parseIso(given);
        if (!at) ValueMap::writeText(values_, path, "");
        else if (type == "DV_DATE") ValueMap::writeDate(values_, path, *at);
        else ValueMap::writeDefaultDateTime(values_, path, *at);
    } else if (type == "DV_TIME") {
        ValueMap::writeTime(values_, path, DateTime::parseIso(given));
    } else if (HIS_LOCAL::isCodedKind(type)) {
        const TemplateInput* input = inputOf(node->abv.value_or(""));
        if (!input) return;
        // Goes through the edit handler, so a default score also enters the group total, is noted
        // as an input write and reaches the owner's change callback while the form is still
        // loading.
        if (type == "DV_ORDINAL") onOrdinalValueChanged(path, given, *input);
        else (void)setInitialValueCodedText(path, node, *input);
    } else {
        ValueMap::writeText(values_, path, given);
    }
}

// Takes its arguments by value because it may suspend: the coroutine then owns its path, node and
// input, even if the tree or the inputs are replaced meanwhile. Without a value set link it does
// not suspend, and the default is in place before the walk moves on.
QCoro::Task<void> FormTemplateDialogProvider::setInitialValueCodedText(std::string path, TemplateNode node,
                                                                       TemplateInput input) {
    if (!node || !node->defaultValue || !defaults_) co_return;
    // Copied because defaults_ is replaced when the tree is loaded again, while this run has to be
    // judged by the ticket it started with.
    const LoadSlot::Ticket ticket = *defaults_;
    const std::string codeKey = path + "|code";
    if (HIS_LOCAL::holdsValue(values_, codeKey)) co_return;
    const std::string given = *node->defaultValue;
    const TemplateElementInputCode* code = HIS_LOCAL::firstCodeOf(input, given);
    // A default that is not among the input's codes is dropped, even if the value set might
    // contain it.
    if (!code) co_return;
    const std::string label = code->getLabel().value_or("");
    std::string stored = given;
    if (node->valueSetLink) {
        // A local copy keeps the search callable alive while its result is awaited.
        ValueSetSearch search = setup_.searchValueSet;
        if (!search) co_return;
        const std::string core = *node->valueSetLink;
        std::vector<AutocompleteItem> documents;
        try {
            documents = co_await search(core, QString());
        } catch (const std::exception& e) {
            HIS_LOCAL::stepFailed("value set", e);
        }
        // After a failed search the list is empty, so no match is found below and the default
        // stays out.
        if (!ticket) co_return;
        const QString wanted = QString::fromStdString(given);
        const auto match = std::find_if(documents.begin(), documents.end(),
                                        [&wanted](const AutocompleteItem& item) { return item.value == wanted; });
        if (match == documents.end()) co_return;
        // Chosen or loaded while the documents were read: the default stays out.
        if (HIS_LOCAL::holdsValue(values_, codeKey)) co_return;
        stored = match->value.toStdString();
        ValueMap::writeCoded(values_, path, std::move(stored), label, ValueMap::terminologyOf(&input));
        // By now the signal at the end of the tree load may be long past, so this late default
        // announces itself.
        emit changed();
        co_return;
    }
    ValueMap::writeCoded(values_, path, std::move(stored), label, ValueMap::terminologyOf(&input));
}

// --- Values

void FormTemplateDialogProvider::onSimpleValueChanged(const std::string& path, Json value) {
    // The BMI rule runs after the new value is stored and before the owner is told, so the
    // callback receives the edit and the derived BMI together.
    noteInputWrite(path);
    values_[path] = std::move(value);
    if (setup_.templateId == kVitalSignsTemplateId) applyBmiRule();
    hasChangeValues();
}

void FormTemplateDialogProvider::applyBmiRule() {
    const auto key = [](const char* name) {
        return ValueMap::withLeadingSlash(vitalSignKeyMap().find(name).value_or(""));
    };
    const double weight = HIS_LOCAL::numberAt(values_, key("weight") + "|magnitude");
    const double height = HIS_LOCAL::numberAt(values_, key("height") + "|magnitude");
    // Zero stands for a missing or unreadable measurement as well, and a height of zero would
    // divide by zero below.
    if (weight == 0 || height == 0) return;
    // Height is taken in centimetres: 50 at 160 gives 50 / (1.6 * 1.6) = 19.53, which is below 20
    // but not below 18.5 and so is stored as "Normal weight" with code "at0017".
    const double metres = height / 100;
    const double bmi = weight / (metres * metres);
    if (std::isnan(bmi)) return;
    const std::string bmiPath = key("bmi");
    const char* label = "Overweight";
    const char* code = "at0016";
    const char* range = ">20";
    // The comparison is strict, so exactly 18.5 belongs to the next band.
    if (bmi < 18.5) {
        label = "Underweight";
        code = "at0018";
        range = "<18.5";
    } else if (bmi < 20) {
        label = "Normal weight";
        code = "at0017";
        range = "18.5-20";
    }
    values_[bmiPath] = label;
    values_[bmiPath + "|code"] = code;
    values_[bmiPath + "|value"] = range;
    values_[bmiPath + "|terminology"] = "local";
    bmiNotify_->start();
}

void FormTemplateDialogProvider::onOrdinalValueChanged(const std::string& path, const std::string& code,
                                                       const TemplateInput& input) {
    noteInputWrite(path);
    const TemplateElementInputCode* chosen = HIS_LOCAL::firstCodeOf(input, code);
    // An unknown code leaves the stored answer and total as they were, though the path has already
    // been noted as written.
    if (!chosen) return;
    ValueMap::writeOrdinal(values_, path, code, chosen->getLabel().value_or(""), chosen->ordinal.value_or(0));
    // writeOrdinal() is given 0 when the code has no ordinal; null then replaces it, so "no score"
    // stays distinct from a real 0. In the total a null adds nothing.
    if (!chosen->ordinal) values_[path + "|ordinal"] = nullptr;
    updateOrdinalTotal(path);
    hasChangeValues();
}

// Finds the group around the changed score, adds up the scores stored under that group and writes
// the sum into its count nodes. With scores 3 and 4 under group "g1", a change at "/g1/e1/v1"
// finds element "e1" and its parent "g1"; if member "e9" has a DV_COUNT child "c1", "/g1/e9/c1"
// becomes "7".
void FormTemplateDialogProvider::updateOrdinalTotal(const std::string& path) {
    if (!templateElement_) return;
    const TemplateNodes& tree = templateElement_->childs;
    const std::vector<std::string> parts = HIS_LOCAL::groupParts(path);
    TemplateNode group;
    // Searches from the leaf upwards, so the nearest ELEMENT decides; the segment before it is the
    // group. An ELEMENT in first place has no group, and no total is written.
    for (std::size_t i = parts.size(); i-- > 0;) {
        const TemplateNode node = TemplateElement::findChildByAbv(parts[i], tree);
        if (!node || node->type != "ELEMENT") continue;
        if (i > 0) group = TemplateElement::findChildByAbv(parts[i - 1], tree);
        break;
    }
    if (!group || !group->abv) return;
    const std::string& abv = *group->abv;
    // Only keys in which the group's abbreviation is a whole segment: "a1" is not in "a12".
    std::int64_t total = 0;
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        if (!it.key().ends_with("|ordinal") || !HIS_LOCAL::segmentAt(it.key(), abv)) continue;
        const std::optional<std::int64_t> sum = checked::add(total, HIS_LOCAL::integerOf(*it));
        // If the sum would overflow, the previous total stays instead of a wrapped number.
        if (!sum) return;
        total = *sum;
    }
    const std::optional<std::size_t> at = HIS_LOCAL::segmentAt(path, abv);
    if (!at) return;
    // Keeps whatever precedes the group: for "/r1/g1/e1/v1" the group begins at 4, so the head is
    // "/r1/g1/".
    const std::string head = path.substr(0, *at) + abv + "/";
    const TemplateNodes members = group->childs;
    for (const TemplateNode& member : members) {
        if (!member) continue;
        for (const TemplateNode& count : member->childs) {
            if (!count || count->type != "DV_COUNT") continue;
            // The total is stored as text, not as a JSON number.
            values_[head + member->abv.value_or("") + "/" + count->abv.value_or("")] = std::to_string(total);
            emit changed();
            // At most one count per member is filled, but the outer loop goes on to the group's
            // other members.
            break;
        }
    }
}

void FormTemplateDialogProvider::hasChangeValues() {
    // The owner receives the complete map, not just the entry that changed.
    if (setup_.onValuesChanged) setup_.onValuesChanged(values_);
}

// Evaluates the conditions against the current values_, so it has to run after the values are
// written. Rules do not read each other's results, which makes the order of the nodes irrelevant.
void FormTemplateDialogProvider::visibilityCheckAllItems() {
    const std::map<std::string, bool> before = visibility_;
    for (const auto& [id, node] : nodeById_.entries()) {
        if (!node || !node->visibleCondition) continue;
        const TemplateElementChildCondition& rule = *node->visibleCondition;
        const std::string deciding = rule.key.value_or("");
        const std::string* path = pathById_.find(deciding);
        const TemplateNode* decider = nodeById_.find(deciding);
        // When the deciding node is not in the tree, the rule is still evaluated, with no path and
        // a null node.
        visibility_[id] = rule.check(path ? std::optional<std::string>(*path) : std::nullopt,
                                     decider ? decider->get() : nullptr, values_);
    }
    // Compares with the earlier state so that edits without a visible effect do not trigger a
    // redraw from here.
    if (visibility_ != before) emit changed();
}

// save() sends this form of the answers, not values_ itself.
Json FormTemplateDialogProvider::getValues() const { return ValueMap::getValues(values_); }

void FormTemplateDialogProvider::onSelectCodedText(const std::string& path, const TemplateInput& input,
                                                   const std::optional<std::string>& code) {
    noteInputWrite(path);
    // Without a code nothing is written, yet the path is noted and the owner is still told.
    if (code) {
        const TemplateElementInputCode* chosen = HIS_LOCAL::firstCodeOf(input, *code);
        // A code missing from the input's list is stored all the same, with an empty label.
        ValueMap::writeCoded(values_, path, *code, chosen ? chosen->label.value_or("") : std::string(),
                             ValueMap::terminologyOf(&input));
    }
    hasChangeValues();
    emit changed();
}

void FormTemplateDialogProvider::onCodedTextChange(const std::string& path, const std::optional<std::string>& code,
                                                   const TemplateInput& input) {
    noteInputWrite(path);
    if (code) {
        const TemplateElementInputCode* chosen = HIS_LOCAL::firstCodeOf(input, *code);
        ValueMap::writeCoded(values_, path, *code, chosen ? chosen->getLabel().value_or("") : std::string(),
                             ValueMap::terminologyOf(&input));
    }
    // Has to follow the write, since conditions may depend on this very answer.
    visibilityCheckAllItems();
    hasChangeValues();
}

void FormTemplateDialogProvider::onCheckboxChange(const std::string& path, const std::string& text) {
    noteInputWrite(path);
    // The state is stored as the text passed in, not as a JSON boolean.
    values_[path] = text;
    visibilityCheckAllItems();
    hasChangeValues();
}

void FormTemplateDialogProvider::onChangedMultipleValues(const Json& entries) {
    // Merges: keys not named in `entries` keep their values, and an object's null value is stored
    // as null. Unlike the single edits, these paths are not added to inputWrites_.
    if (entries.is_object())
        for (auto it = entries.begin(); it != entries.end(); ++it) values_[it.key()] = *it;
    emit changed();
    hasChangeValues();
}

// Neither emits the signal nor calls the owner's callback; a caller that needs them has to see to
// it.
void FormTemplateDialogProvider::removeValue(const std::string& path) {
    noteInputWrite(path);
    ValueMap::removeValue(values_, path);
}

void FormTemplateDialogProvider::noteInputWrite(const std::string& path) {
    // The part from "|" on is cut, so writes to "/a1|code" and "/a1" count as the same input.
    inputWrites_.insert(path.substr(0, path.find('|')));
}

// Hands the set over and leaves an empty one, so a write is reported to one taker only.
std::set<std::string> FormTemplateDialogProvider::takeInputWrites() { return std::exchange(inputWrites_, {}); }

// A new instance changes the tree but no answers, so the owner's value callback is not called
// here, unlike in removeCount().
void FormTemplateDialogProvider::addCount(TemplateElementChild& repeatable, const TemplateElementChild& child) {
    (void)ValueMap::addRepeat(repeatable, child);
    emit changed();
}

void FormTemplateDialogProvider::removeCount(TemplateElementChild& repeatable, const std::string& repeatablePath,
                                             const std::string& abv, int index) {
    // The detached nodes are kept because the leaf paths whose answers must be deleted are worked
    // out from them.
    const TemplateNodes removed = ValueMap::removeRepeat(repeatable, abv, index);
    // The answers of the removed instance go with it: neither saved nor shown by a later one.
    ValueMap::removeKeysOf(values_, ValueMap::leafPaths(repeatablePath, repeatable, removed));
    hasChangeValues();
    emit changed();
}

void FormTemplateDialogProvider::onChangeFiles(const std::string& path, std::vector<PickedFile> picked) {
    // Replaces the earlier selection for this path; an empty list stays as an entry, which the
    // upload skips.
    files_[path] = std::move(picked);
    emit changed();
}

void FormTemplateDialogProvider::onChangePainter(const std::string& path, std::optional<QByteArray> picture) {
    // Drawings are held in memory by path until a save turns them into files; passing no picture
    // withdraws the drawing.
    if (picture) painters_[path] = std::move(*picture);
    else painters_.erase(path);
}

std::vector<DropdownItem> FormTemplateDialogProvider::getQuantityUnits(const TemplateInput& input) const {
    std::vector<DropdownItem> units;
    for (const TemplateElementInput& entry : input.inputs) {
        // Units come from the first CODED_TEXT entry; other kinds are passed over and later coded
        // entries are not read.
        if (entry.type != "CODED_TEXT") continue;
        for (const TemplateElementInputCode& code : entry.codes)
            units.emplace_back(QString::fromStdString(code.label.value_or("")),
                               code.value ? std::optional<QString>(QString::fromStdString(*code.value)) : std::nullopt);
        break;
    }
    return units;
}

// --- Actions

QString FormTemplateDialogProvider::templateName() const {
    const std::optional<std::string> name = templateRecord_ ? templateRecord_->getName() : std::nullopt;
    return QString::fromStdString(name.value_or(setup_.templateId));
}

// Validates, writes drawings to files, uploads the files and then sends the answers. That order is
// needed because uploading writes the stored file names into values_, which must happen before the
// answers are copied for the request.
QCoro::Task<void> FormTemplateDialogProvider::save() {
    // Tested before a new ticket is taken, so a second call during a running save leaves that save
    // undisturbed.
    if (saving_) co_return;
    const LoadSlot::Ticket ticket = saveSlot_.begin();
    const QStringList failed = view_.validateFields();
    // Nothing has been raised yet, so a validation failure can return without saveEnded().
    if (!failed.isEmpty()) {
        Notifier::error(templateName(), failed);
        co_return;
    }
    saving_ = true;
    isLoading_ = true;
    emit changed();
    try {
        if (!paintersToFiles()) {
            QString message = translate("Error");
            // Ends the saving state before waiting for the popup, so the form is not held in it
            // while the message is open.
            saveEnded();
            co_await Ports::popup().error(message);
            co_return;
        }
        if (!files_.empty()) {
            const bool uploaded = co_await uploadFiles(ticket);
            if (!ticket) co_return;
            // Runs after success and failure alike: the written files served this attempt only.
            dropDrawings();
            if (!uploaded) {
                saveEnded();
                co_return;
            }
        }
        Json data = getValues();
        // Works on the copy, so the audit entries remain in values_.
        ValueMap::removeAuditKeys(data);
        const auto reply = co_await EncounterRepoImpl::instance().createEncounterComposition(
            CreateBodyEncounterComposition::of(setup_.templateId, setup_.visitId, std::move(data)));
        if (!ticket) co_return;
        // If the view has gone, the outcome is not reported, but the saving state is still ended
        // below.
        if (view_.isStillShown()) {
            if (reply.isSuccess) {
                if (setup_.isDialog) view_.closeSaved();
                // Closing the dialog or running the owner's callback may end this form, so the
                // ticket is tested after both.
                if (!ticket) co_return;
                // Prefers the values the server returned; its own map is the fallback when the
                // reply carries none.
                if (setup_.onSaved) setup_.onSaved(reply.result ? reply.result->values : values_);
                if (!ticket) co_return;
                Notifier::success(translate("Successfully"));
            } else {
                const std::string message = replyMessageOr(reply, translate("Error")).toStdString();
                co_await errorHandling(message);
                if (!ticket) co_return;
            }
        }
    } catch (const std::exception& e) {
        HIS_LOCAL::stepFailed("save", e);
        if (!ticket) co_return;
    }
    saveEnded();
}

// Exits of save() after saving_ is raised have to pass here while the ticket holds; otherwise
// saving_ would stay true and later saves would return at once.
void FormTemplateDialogProvider::saveEnded() {
    saving_ = false;
    isLoading_ = false;
    emit changed();
}

bool FormTemplateDialogProvider::paintersToFiles() {
    for (const auto& [path, picture] : painters_) {
        const QString written = view_.writeDrawing(picture);
        // All or nothing: one failed write also removes the drawings already written in this run.
        if (written.isEmpty()) {
            dropDrawings();
            return false;
        }
        // Recorded before the attachment entry is set, so dropDrawings() knows both the file and
        // the path to undo.
        drawn_.emplace_back(path, written);
        files_[path] = std::vector<PickedFile>{HIS_LOCAL::fileAt(written)};
    }
    return true;
}

QCoro::Task<bool> FormTemplateDialogProvider::uploadFiles(LoadSlot::Ticket ticket) {
    // Iterates over a copy, because files_ can change while an upload is awaited.
    const std::map<std::string, std::vector<PickedFile>> pending = files_;
    for (const auto& [path, picked] : pending) {
        if (picked.empty()) continue;
        const ResponseHelper<> reply = co_await PmsApi::uploadFiles(picked);
        // This false does not mean a failed upload; save() tests the same ticket before it looks
        // at the result.
        if (!ticket) co_return false;
        if (!reply.isSuccess) {
            Notifier::error(translate("Error uploading file: ") + QString::fromStdString(HIS_LOCAL::serverMessage(reply)));
            co_return false;
        }
        const std::optional<std::string> stored = uploadedFileName(reply.body.value_or(""));
        // A successful reply without a readable file name is treated as a failure, since there
        // would be nothing to store in the answer.
        if (!stored) {
            const QString message = translate("Error uploading file: ") + picked.front().name;
            co_await Ports::popup().error(message);
            co_return false;
        }
        ValueMap::writeUploadedFile(values_, path, Env::value("BASE_URL"), *stored, picked.front().name.toStdString());
    }
    co_return true;
}

// The drawings written for this save go, and with them their entries among the attachments.
void FormTemplateDialogProvider::dropDrawings() {
    for (const auto& [path, written] : drawn_) {
        view_.removeDrawing(written);
        files_.erase(path);
    }
    // painters_ is left alone, so the next save can write the same drawings again.
    drawn_.clear();
}

// Turns a server complaint about a missing mandatory entry into a message with the input's label.
// If the pattern, the node or its input is not found, the server's text is shown unchanged.
QCoro::Task<void> FormTemplateDialogProvider::errorHandling(std::string message) {
    QString shown = QString::fromStdString(message);
    // Matches lazily up to the first "]:", so "/content[x1]/items[x2]: Attribute has 0
    // occurrences" yields "/content[x1]/items[x2]:"; the colon is removed before the path is
    // looked up in the tree.
    static const QRegularExpression contentPath(QStringLiteral("/content.*?\\]:"));
    const QRegularExpressionMatch match = contentPath.match(shown);
    if (view_.isStillShown() && shown.contains(QStringLiteral("Attribute has 0 occurrences")) && match.hasMatch() &&
        templateElement_) {
        const std::string aqlPath = match.captured(0).remove(QLatin1Char(':')).toStdString();
        const TemplateNode node = TemplateElement::findByAqlPath(aqlPath, templateElement_->childs);
        const TemplateInput* input = node && node->abv ? inputOf(*node->abv) : nullptr;
        if (input)
            shown = QString::fromStdString(input->getLabel().value_or("")) + QLatin1Char(' ') +
                    translate("Template_must_be_filled");
    }
    co_await Ports::popup().error(shown);
}

QCoro::Task<void> FormTemplateDialogProvider::printPdf() {
    if (!templateRecord_ || !templateElement_) co_return;
    // Tree and inputs are serialised before the wait, so later changes to the form do not reach
    // these two copies.
    Json tree = templateElement_->toJson();
    Json inputs = HIS_LOCAL::inputsJson(inputs_);
    co_await view_.printFilledTemplate(std::move(tree), std::move(inputs), values_);
}

// Empties the answers only: the tree keeps its repeated instances, and defaults are not written
// again. The new refresh key makes the inputs drop the text they still show.
void FormTemplateDialogProvider::clear() {
    ++refreshKey_;
    values_ = Json::object();
    visibilityCheckAllItems();
    hasChangeValues();
    emit changed();
}

void FormTemplateDialogProvider::onChangeLibrary(const std::optional<TemplateLibrary>& entry) {
    if (!entry) {
        values_ = Json::object();
    } else {
        const JsonParsed parsed = parseJsonLimited(entry->data.value_or(""));
        // Unreadable or non-object data leaves the form exactly as it was.
        if (!parsed.ok() || !parsed.value.is_object()) return;
        // Uses the same loader as a saved fill, so a library entry with repeats also adds the
        // instances it needs to the tree.
        values_ = updateValuesAndClusterCount(parsed.value);
    }
    visibilityCheckAllItems();
    // The inputs show what they were built with: they are built again.
    ++refreshKey_;
    emit changed();
}

} // namespace his

#include "moc_template_form_state.cpp"
