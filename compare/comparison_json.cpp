/*
 * Turns a finished diagnosis and its worst pixels into one line of JSON. Small helpers map
 * colours, points, verdicts and causes to values, and comparisonJson joins them in the order
 * written, which the ordered type keeps. The histories go in last, as ready text: each worst pixel
 * is dumped with a null probe, and those nulls are then replaced one by one, so both loops must
 * walk the pixels in the same order.
 */
#include <nlohmann/json.hpp>

#include "compare/comparison_report.h"
#include "probe/history_json.h"
#include "render/shader_quantities.h"

namespace {

using Json = nlohmann::ordered_json;

Json colourJson(Rgb8 c) {
    return Json::array({c.r, c.g, c.b});
}

Json pointJson(PicturePoint p) {
    return Json::array({p.x, p.y});
}

// The same verdict reads as rounded because our own bytes are rounded to the nearest. The switch
// has no default, so a compiler can warn when a new verdict is left out.
const char* verdictName(ByteVerdict v) {
    switch (v) {
        case ByteVerdict::kSame:
            return "rounded";
        case ByteVerdict::kTruncated:
            return "truncated";
        case ByteVerdict::kRoundedUp:
            return "rounded-up";
        case ByteVerdict::kTwoSided:
            return "two-sided";
        case ByteVerdict::kNothingToTell:
            break;
    }
    return "unknown";
}

// The form is an index into this mistake's own list, so it means nothing beside another mistake.
// What neither a rule nor a pair found is reported as score.
Json causeJson(const Cause& c) {
    const MistakeEntry& e = mistakeEntry(c.found.mistake);
    return {{"code", e.code},
            {"kind", e.kind == MistakeKind::kMistake ? "mistake" : "convention"},
            {"form", e.forms[c.found.form]},
            {"explains", c.explains},
            {"text", e.why},
            {"guide", mistakeGuide(c.found.mistake)},
            {"found_by", c.by == FoundBy::kByteRule   ? "byte rule"
                         : c.by == FoundBy::kEdgeRule ? "edge rule"
                         : c.by == FoundBy::kPair     ? "pair"
                                                      : "score"}};
}

// Each worst pixel's history is the probe's own JSON, set into the text as it is, so that
// its floats keep their fewest digits.
constexpr const char* kProbePlaceholder = "\"probe\":null";

}  // namespace

std::string comparisonJson(const Diagnosis& d, const std::vector<WorstPixel>& worst) {
    const PixelCounts& c = d.counts;
    Json pixels = {{"ours", c.ours},
                   {"theirs", c.theirs},
                   {"both", c.both},
                   {"only_ours", c.onlyOurs},
                   {"only_theirs", c.onlyTheirs},
                   {"covered_in_either", c.domain},
                   {"differing", c.differing},
                   {"off_by_one", c.offByOne},
                   {"worst", {{"difference", c.worst}, {"picture", pointJson(c.worstAt)}}}};
    // Begun as arrays so that an empty list prints as [] and not as null.
    Json causes = Json::array(), ties = Json::array(), untestable = Json::array();
    for (const Cause& cause : d.causes) {
        causes.push_back(causeJson(cause));
    }
    for (const MistakeForm& f : d.ties) {
        ties.push_back(mistakeEntry(f.mistake).code);
    }
    for (const Mistake m : d.untestable) {
        untestable.push_back(mistakeEntry(m).code);
    }
    Json fit = {{"fitted", d.fit.fitted}, {"pixels", d.fit.pixels}};
    Json scales = Json::object();
    // Without a fit the condition fails at once and scales stays an empty object.
    for (size_t k = 0; k < d.fit.terms.size() && d.fit.fitted; ++k) {
        scales[colourTermName(d.fit.terms[k])] = d.fit.scales[k];
    }
    fit["scales"] = scales;
    Json diagnosis = {
        {"matched_before", d.matchedBefore},
        {"causes", causes},
        {"ties", ties},
        {"untestable", untestable},
        {"byte_rule",
         {{"verdict", verdictName(d.bytes.verdict)},
          {"channels", d.bytes.channels},
          {"below", d.bytes.below},
          {"above", d.bytes.above},
          {"truncated", d.bytes.truncated},
          {"with_scored_causes", d.bytes.withCauses}}},
        {"edge_rule",
         {{"pixels", d.edges.pixels}, {"nearer", d.edges.nearer}, {"later", d.edges.later}}},
        {"term_fit", fit}};
    Json next = nullptr;
    // An absent state and one that tells no pixel apart both leave next_state null.
    if (d.next && d.next->pixels > 0) {
        next = {{"query", d.next->query}, {"command", d.next->command}, {"pixels", d.next->pixels}};
    }
    Json worstJson = Json::array();
    for (const WorstPixel& w : worst) {
        worstJson.push_back({{"picture", pointJson(w.at)},
                             {"ours", colourJson(w.ours)},
                             {"theirs", colourJson(w.theirs)},
                             {"diagnosed", colourJson(w.diagnosed)},
                             {"changed", w.changed},
                             {"probe", nullptr}});
    }
    std::string text = Json{
        {"headline", diagnosisHeadline(d)},
        {"pixels", pixels},
        {"diagnosis", diagnosis},
        {"next_state", next},
        {"worst",
         worstJson}}.dump();
    // dump() without an indent puts no space after a colon, so the placeholder matches as spelt;
    // an indented dump would break the search. Quotes inside string values are escaped, so a text
    // such as changed cannot match it.
    size_t at = 0;
    for (const WorstPixel& w : worst) {
        at = text.find(kProbePlaceholder, at);
        const std::string probe = "\"probe\":" + historyJson(w.history);
        text.replace(at, std::string_view(kProbePlaceholder).size(), probe);
        // Going on past the inserted history keeps a null probe inside it from being taken for the
        // next pixel's.
        at += probe.size();
    }
    return text + "\n";
}
