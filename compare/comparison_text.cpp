/*
 * Writes a comparison as plain text, one function for each section, and supplies the headline,
 * guide reference and percentage that the JSON or other callers can share. comparisonText joins
 * the sections in a fixed order, from the counts to the worst pixels. Each section deals with its
 * own empty case and ends what it writes with a newline, so the parts need no separators. Most
 * figures are printed as the diagnosis holds them; the term fit also draws a conclusion, by
 * comparing its scales with 1 and with each other.
 */
#include <cmath>
#include <sstream>

#include <fmt/format.h>

#include "compare/comparison_report.h"
#include "probe/colour_text.h"
#include "probe/history_text.h"
#include "scene/shader_kind.h"

namespace {

// Scales this near each other, or near 1, are taken as equal.
constexpr double kNearOne = 0.01;

// Only 1 takes the singular, so zero reads as "0 pixels differ".
std::string count(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string codeList(const std::vector<Mistake>& ms) {
    std::string text;
    for (const Mistake m : ms) {
        text += (text.empty() ? "" : ", ") + std::string(mistakeEntry(m).code);
    }
    return text;
}

std::string formName(const MistakeForm& f) {
    return std::string(mistakeEntry(f.mistake).forms[f.form]);
}

std::string kindName(Mistake m) {
    return mistakeEntry(m).kind == MistakeKind::kMistake ? "a mistake" : "a convention";
}

std::string countsText(const PixelCounts& c) {
    std::string text = fmt::format(
        "Pixels covered: ours {}, theirs {}; in both {}, only in ours {}, only in theirs {}.\n",
        c.ours, c.theirs, c.both, c.onlyOurs, c.onlyTheirs);
    text += count(c.differing, "pixel differs", "pixels differ") + " by more than " +
            std::to_string(kMatchTolerance) + " and " + std::to_string(c.offByOne) +
            " by exactly 1, of the " + std::to_string(c.domain) + " covered in either";
    // A worst difference of 0 has no pixel to point at, so the place is left out.
    if (c.worst > 0) {
        text += fmt::format("; the worst by {}, at {},{}", c.worst, c.worstAt.x, c.worstAt.y);
    }
    return text + ".\n";
}

std::string causesText(const Diagnosis& d) {
    // No causes can mean two things: nothing differs, or something does that no entry explains.
    // The count of differing pixels decides which is said.
    if (d.causes.empty()) {
        return d.counts.differing == 0
                   ? "Diagnosis: none needed; the pictures match within 1 at every pixel.\n"
                   : "Diagnosis: no known mistake or convention explains the difference "
                     "(matched " +
                         percentText(d.matchedBefore) + " of the pixels as they are).\n";
    }
    std::string text =
        "Diagnosis, from " + percentText(d.matchedBefore) + " of the pixels matched:\n";
    for (size_t i = 0; i < d.causes.size(); ++i) {
        const Cause& c = d.causes[i];
        const Mistake m = c.found.mistake;
        // The share printed is the one reached with this cause applied, not the gain it brings, so
        // it is to be read against the share in the heading above.
        text += fmt::format("  {}. {}, {}: {}; {} matched once it is applied{}.\n", i + 1,
                            mistakeEntry(m).code, kindName(m), formName(c.found),
                            percentText(c.explains),
                            c.by == FoundBy::kByteRule   ? ", found by the byte rule"
                            : c.by == FoundBy::kEdgeRule ? ", found by the edge rule"
                            : c.by == FoundBy::kPair     ? ", found with the other of its pair"
                                                         : "");
        text += "     " + std::string(mistakeEntry(m).why) + "\n";
        text += "     The guide: " + mistakeGuide(m) + "\n";
    }
    return text;
}

std::string tiesText(const Diagnosis& d) {
    if (d.ties.empty()) {
        return "Ties: none.\n";
    }
    std::string text =
        "Ties: within " + percentText(kTieShare) + " of a cause, these match as well:";
    for (const MistakeForm& f : d.ties) {
        text.append(" ")
            .append(mistakeEntry(f.mistake).code)
            .append(" (")
            .append(formName(f))
            .append(")");
    }
    return text + ".\n";
}

// The counts are put together once, ahead of the switch, because four verdicts quote them. When
// there is nothing to tell they are dropped, and the line after the switch answers instead.
std::string byteText(const ByteRule& b) {
    const std::string counts = fmt::format(
        "{} below ours and {} above, of the {} channels of pixels that match within 1{}", b.below,
        b.above, b.channels, b.withCauses ? " once the scored causes are applied" : "");
    switch (b.verdict) {
        case ByteVerdict::kTruncated:
            return "Bytes: " + counts + ": one-sided, and " + std::to_string(b.truncated) +
                   " equal ours truncated, so truncated, floor(c x 255), not rounded.\n";
        case ByteVerdict::kRoundedUp:
            return "Bytes: " + counts + ": one-sided, so rounded up, not to the nearest.\n";
        case ByteVerdict::kTwoSided:
            return "Bytes: " + counts +
                   ": both ways, as after a GPU or another rounding; which cannot be told.\n";
        case ByteVerdict::kSame:
            return "Bytes: " + counts + ": rounded to the nearest, as ours.\n";
        case ByteVerdict::kNothingToTell:
            break;
    }
    return "Bytes: no pixel matches within 1, so their rounding cannot be told.\n";
}

std::string edgeText(const EdgeRule& e) {
    // With no pixel to judge by, the two counts would say nothing about a depth test, so they are
    // not shown.
    if (e.pixels == 0) {
        return "Edges: no pixel here changes by more than 1 with a depth test.\n";
    }
    return fmt::format(
        "Edges: of the {} pixels that a depth test would change by more than 1, theirs keep the "
        "nearer write on {} and the later on {}.\n",
        e.pixels, e.nearer, e.later);
}

std::string scale(double v) {
    return fmt::format("{:.3f}", v);
}

std::string fitText(const TermFit& f, const Lighting& lighting, const Diagnosis& d) {
    // The scales are only worth reading when no cause is known, since a known cause would distort
    // them; any cause at all therefore replaces the fit with advice to compare again.
    if (!d.causes.empty()) {
        return "Term fit: made where no cause is found; once the causes are mended, compare "
               "again.\n";
    }
    if (f.terms.empty()) {
        return "Term fit: this shader's colour is no sum of terms.\n";
    }
    if (!f.fitted) {
        return "Term fit: too few pixels that neither picture clips (" + std::to_string(f.pixels) +
               ").\n";
    }
    std::string text = "Term fit, over " + std::to_string(f.pixels) +
                       " pixels that neither picture clips: theirs =";
    // Both begin at 1, our own scale, so a shader without an ambient term, or without a lit one,
    // passes the tests below as unchanged in that part.
    double ambient = 1.0, lit = 1.0;
    bool litAgree = true, hasLit = false;
    for (size_t k = 0; k < f.terms.size(); ++k) {
        text += std::string(k ? " +" : "") + " " + scale(f.scales[k]) + " x " +
                colourTermName(f.terms[k]);
        if (f.terms[k] == ColourTermKind::kAmbient) {
            ambient = f.scales[k];
        } else {
            // Each lit scale is compared with the one before it, and lit ends as the last. Scales
            // of 0.9 and then 1.0 leave lit at 1.0 but litAgree false, which is why the tests
            // below ask for both.
            litAgree = litAgree && (!hasLit || std::fabs(f.scales[k] - lit) <= kNearOne);
            lit = f.scales[k];
            hasLit = true;
        }
    }
    text += fmt::format("; off by {:.2f} bytes on average with these scales, {:.2f} with ours.\n",
                        f.rmsFitted, f.rmsOurs);
    if (termsAreOurs(f)) {
        return text + "  Their terms are ours.\n";
    }
    const bool ambientOurs = std::fabs(ambient - 1.0) <= kNearOne,
               litOurs = std::fabs(lit - 1.0) <= kNearOne;
    // One common factor on the light's terms, with the ambient term unchanged, can be put down to
    // the light's intensity: a scale of 0.8 on an intensity of 2 reads as if Il were 1.6.
    if (hasLit && litAgree && !litOurs && ambientOurs) {
        return text + fmt::format(
                          "  Their light's terms are {} times ours, as if Il were {:.3g} "
                          "and not {:.3g}.\n",
                          scale(lit), lit * lighting.lightIntensity, lighting.lightIntensity);
    }
    // The mirror case: only the ambient term is off. litAgree is still needed, because litOurs
    // looks at the last lit scale alone.
    if (!ambientOurs && (litOurs || !hasLit) && litAgree) {
        return text + fmt::format(
                          "  Their ambient term is {} times ours, as if Ia were {:.3g} "
                          "and not {:.3g}.\n",
                          scale(ambient), ambient * lighting.ambientIntensity,
                          lighting.ambientIntensity);
    }
    // Reached when both parts are off or the lit scales disagree, among other cases, so no single
    // intensity is named.
    return text + "  Their terms are scaled otherwise than ours: a constant of theirs differs.\n";
}

std::string nextText(const Diagnosis& d) {
    // Another state serves only to separate ties, so without them the section is empty and leaves
    // no line in the report.
    if (d.ties.empty()) {
        return "";
    }
    // The optional must be tested before its pixels are read; a state that separates no pixel is
    // reported like none at all.
    if (!d.next || d.next->pixels == 0) {
        return "Next state: none of the states tried tells the ties apart.\n";
    }
    return "Next state: render this one with your code and compare again; there the ties differ "
           "in " +
           count(d.next->pixels, "pixel", "pixels") + " at least.\n  " + d.next->query + "\n  " +
           d.next->command + "\n";
}

// Prefixes every line and ends each with a newline, even if the last one had none. A closing
// newline in the input adds no blank line, and empty text stays empty.
std::string indented(const std::string& text, const std::string& by) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        out += by + line + "\n";
    }
    return out;
}

// A pixel's colour, said to be the background where nothing covers it: backgrounds are
// compared as one, whatever their colours.
std::string shownText(Rgb8 colour, bool covered) {
    return (covered ? "" : "the background ") + storedText(colour);
}

std::string worstText(const std::vector<WorstPixel>& worst, const PixelCounts& counts) {
    // An empty list does not prove a match, as the caller may have asked for no pixels; the count
    // of differing pixels tells the two apart.
    if (worst.empty()) {
        return counts.differing == 0 ? "Worst pixels: no pixel differs by more than 1.\n"
                                     : "Worst pixels: none shown.\n";
    }
    std::string text = "The " +
                       count(static_cast<int64_t>(worst.size()), "worst pixel", "worst pixels") +
                       ", from the top left:\n";
    for (const WorstPixel& w : worst) {
        text += fmt::format("Pixel {},{}: ours {}, theirs {}, ours with the diagnosis {}.\n",
                            w.at.x, w.at.y, shownText(w.ours, w.oursCovered),
                            shownText(w.theirs, w.theirsCovered),
                            shownText(w.diagnosed, w.diagnosedCovered));
        // The full stop is added here, so the text in changed should come without one.
        if (!w.changed.empty()) {
            text += "  " + w.changed + ".\n";
        }
        text += indented(historyText(w.history), "  ");
    }
    return text;
}

}  // namespace

// Works in hundredths of a percent and drops the rest: 0.99996 becomes 9999.6, then 9999, and
// prints as 99.99 %. Rounding would show 100.00 % while some pixels still differ.
std::string percentText(double share) {
    return fmt::format("{:.2f} %", std::floor(share * 10000.0) / 100.0);
}

std::string mistakeGuide(Mistake m) {
    return "docs/how-it-works.md#" + mistakeAnchor(m);
}

std::string diagnosisHeadline(const Diagnosis& d) {
    std::string text = count(d.counts.differing, "pixel differs", "pixels differ");
    if (d.causes.empty()) {
        return text + (d.counts.differing == 0 ? ": the pictures match within 1."
                                               : "; no known mistake explains them.");
    }
    text += "; with";
    for (size_t i = 0; i < d.causes.size(); ++i) {
        text += std::string(i ? " and" : "") + " " +
                std::string(mistakeEntry(d.causes[i].found.mistake).code);
    }
    // The last cause's share stands for all of them together, so the causes must be in the order
    // they were applied, each share including those before it.
    return text + ", " + percentText(d.causes.back().explains) + " of the pixels match.";
}

std::string comparisonText(const Diagnosis& d, const std::vector<WorstPixel>& worst,
                           const std::string& theirsName) {
    std::string text = "Compared " + theirsName + " with our " + kShaderNames[d.shader] + ", " +
                       d.material + " picture.\n";
    // If their corners disagree, our background is taken for theirs, and the text says so because
    // coverage in their picture is judged against this colour.
    text += "Their background: " + storedText(d.theirBackground) +
            (d.theirBackgroundAgreed ? ", the colour of their four corners.\n"
                                     : ", ours, as their four corners differ.\n");
    text += countsText(d.counts) + causesText(d) + tiesText(d);
    if (!d.untestable.empty()) {
        text +=
            "Not testable here, as they change no pixel in this state: " + codeList(d.untestable) +
            ".\n";
    }
    text += byteText(d.bytes) + edgeText(d.edges) + fitText(d.fit, d.lighting, d) + nextText(d);
    return text + worstText(worst, d.counts);
}
