#pragma once

// The flat value map of a filled openEHR template: each key is the path of node abbreviations to
// one part of one data value ("/a1/a2:1/a3|code"), each value that part's content. Inside the form
// state keys begin with "/"; the server, the template library and the hand-built templates keep
// them without it. Entries keep the order of their first write.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/date_time.h"
#include "core/base/json.h"

namespace his {

struct TemplateElement;
struct TemplateElementChild;
struct TemplateInput;

namespace ValueMap {

// A key holding this text belongs to the screen and is never sent.
inline constexpr std::string_view kFrontKey = "FRONT_KEY";

// --- Paths

// The path of `node` listed below `parent` under `prefix` (the parent's path; "" at the top
// level, where a node is its own parent): the prefix, ":" and the node's index (-1 written as 0)
// when the parent repeats and the prefix is not empty, then "/" and the node's abbreviation.
std::string nodePath(std::string_view prefix, const TemplateElementChild& parent, const TemplateElementChild& node);
// The paths of the leaves (nodes without children) of `nodes` and their subtrees, listed below
// `parent` under `prefix`.
std::vector<std::string> leafPaths(std::string_view prefix, const TemplateElementChild& parent,
                                   const std::vector<std::shared_ptr<TemplateElementChild>>& nodes);
// Removes every key whose base (the text before "|") is one of `paths`.
void removeKeysOf(Json& values, const std::vector<std::string>& paths);
// The key of the i-th chosen code of a multiple-choice node at `path`: the last ":n" of the
// parent's part of the path (everything before the last "/") becomes ":i"; a parent part without
// one stays as it is.
std::string choiceKey(std::string_view path, int choice);

// --- Repeats

// One more than the largest index among the node's children, counting from 0.
int nextRepeatIndex(const TemplateElementChild& repeatable);
// A further instance: `child` copied with the next index is appended and the count raised by 1.
// Gives the new instance's index.
int addRepeat(TemplateElementChild& repeatable, const TemplateElementChild& child);
// Removes the children named `abv` of the instance `index` (the first instance's -1 counts as 0)
// and lowers the count by 1; the other instances and the other children keep their places. Gives
// the removed nodes.
std::vector<std::shared_ptr<TemplateElementChild>> removeRepeat(TemplateElementChild& repeatable, std::string_view abv,
                                                                int index);

// --- Writers, one per data-value kind; `path` is the node's path P

// "|terminology" of a coded node: its first input's terminology, "external" when it gives none.
std::string terminologyOf(const TemplateInput* input);

// DV_TEXT, a record id of a record value set, a rich-text change list, DV_COUNT and LONG text,
// a typed address of DV_URI, DV_EHR_URI, DV_MULTIMEDIA and LINK: P holds the text.
void writeText(Json& values, std::string_view path, std::string text);
// DV_TEXT bound to a terminology value set: P|code the item's id, P|terminology "external" and,
// for a diagnosis value set, P|value the diagnosis as the lists show it.
void writeTerminologyText(Json& values, std::string_view path, Json id,
                          std::optional<std::string> diagnosis = std::nullopt);
// DV_CODED_TEXT and CODE_PHRASE: P|terminology, P|code and P|value.
void writeCoded(Json& values, std::string_view path, std::string code, std::string label,
                std::string terminology);
// A free-text coded node: terminology "external", a newly made unique code and the typed text.
void writeFreeCoded(Json& values, std::string_view path, std::string text);
// A choice from an outside value set: P|code its "code" (else "id"), P|value its "value" (else
// "his_value_mn"), each as it came; a part the item lacks is not written.
void writeValueSetChoice(Json& values, std::string_view path, const Json& item, std::string terminology);
// DV_ORDINAL: P|code, P|value and P|ordinal, the score as an integer.
void writeOrdinal(Json& values, std::string_view path, std::string code, std::string label, std::int64_t ordinal);
// DV_QUANTITY: P|magnitude the typed text; P|units the one unit offered, or "null" when none is
// offered (with several, P|units is written by writeUnits when one is chosen).
void writeMagnitude(Json& values, std::string_view path, std::string magnitude,
                    const std::vector<std::string>& offeredUnits);
void writeUnits(Json& values, std::string_view path, std::string unit);
// DV_PROPORTION of a typed percentage, in this order: P|type "3", P|numerator the typed number,
// P the number divided by 100, P|FRONT_KEY the typed text and P|denominator "100". A text that is
// not a number keeps only the front key.
void writeProportion(Json& values, std::string_view path, std::string_view typed);
// DV_DATE "yyyy-MM-dd".
void writeDate(Json& values, std::string_view path, const DateTime& date);
// DV_DATE_TIME chosen in the input: "yyyy-MM-ddTHH:mm:ss".
void writeDateTime(Json& values, std::string_view path, const DateTime& at);
// DV_DATE_TIME from a default value: "yyyy-MM-dd".
void writeDefaultDateTime(Json& values, std::string_view path, const DateTime& at);
// DV_TIME "HH:mm"; an emptied input writes "".
void writeTime(Json& values, std::string_view path, const std::optional<DateTime>& at);
// DV_DURATION: "P" and the duration input's text ("1Y3D", "T2H30M").
void writeDuration(Json& values, std::string_view path, std::string_view duration);
// DV_BOOLEAN: "true" or "false".
void writeBoolean(Json& values, std::string_view path, bool value);
// DV_IDENTIFIER: P|id, P|type, P|issuer, P|assigner.
void writeIdentifier(Json& values, std::string_view path, std::string id, std::string type, std::string issuer,
                     std::string assigner);
// REFERENCE_RANGE: P|lower, P|higher.
void writeReferenceRange(Json& values, std::string_view path, std::string lower, std::string higher);
// ISM_TRANSITION: the chosen state as a coded value under P|value (P|value|code, ...).
void writeTransition(Json& values, std::string_view path, std::string code, std::string label,
                     std::string terminology);
// An uploaded file or drawing: P the base address, "/file/file/" and the stored name ("/pdf"
// after it for a PDF), P|mediaType "application/pdf" for a PDF, else "image/" and the picked
// file's extension (its name after the last ".", the whole name without one).
void writeUploadedFile(Json& values, std::string_view path, std::string_view baseUrl, std::string_view storedName,
                       std::string_view pickedName);
// An emptied input: P and P|terminology, |code, |value and |ordinal are removed.
void removeValue(Json& values, std::string_view path);

// --- Sending and loading

// The map to send: front keys left out; a key with ":" kept when the key with every ":0" made
// ":1" holds a value, else sent with every ":0" removed; other keys as they are. Order kept; a
// key met twice keeps its first place and its last value.
Json getValues(const Json& values);
// Removes "/creatorUserId", "creatorUserId", "/dateCreated" and "dateCreated".
void removeAuditKeys(Json& values);
// True when the two maps, in either key form, would send the same entries: each given its
// leading "/", prepared for sending and without the audit keys, they hold equal values under
// equal keys, in any order.
bool sendsTheSame(const Json& a, const Json& b);
// True when two maps hold the same keys with equal values, in any order.
bool sameEntries(const Json& a, const Json& b);

// A stored map (server, library or opener form) in the form state's key form: every key given
// its leading "/", the repeat counts of `tree` raised to the stored indices and one instance
// appended per stored index of a repeated node. A hand-built template's map comes back as it is;
// a map that is not an object gives an empty one. Values are kept as they came.
Json loadStored(const Json& stored, TemplateElement* tree, bool handBuilt = false);

// --- Key forms

std::string withLeadingSlash(std::string_view key);
std::string withoutLeadingSlash(std::string_view key);
// Every key without its leading "/" (a library entry made from a form state).
Json withoutLeadingSlashes(const Json& values);
// The text after the last "/" (the whole key without one).
std::string lastSegment(std::string_view key);
// Every key collapsed to its last segment; a collapsed key met twice keeps its first place and
// its last value.
Json collapsedToLastSegments(const Json& values);

} // namespace ValueMap
} // namespace his
