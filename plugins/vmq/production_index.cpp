/*
 * Keeps the tags of a table's index file in step with its records. open must succeed first: it
 * parses each tag's key and condition and loads the figures of its tree. staleTags compares those
 * figures with the table, and rebuild makes the named tags anew from a scan. For a new record,
 * keysOf computes and checks the keys, and add enters them afterwards. tags_ runs parallel to the
 * tags of file_, so one index serves both, and value_ is a scratch value that each evaluation
 * overwrites.
 */
#include "plugins/vmq/production_index.h"

#include "plugins/vmq/cdx_format.h"
#include "plugins/vmq/cdx_key.h"
#include "plugins/vmq/file_access.h"
#include "plugins/vmq/status_text.h"
#include "plugins/vmq/vmq_status.h"

#include <algorithm>
#include <set>

namespace vmq {
namespace {

// Records read at a time while tags are checked or made anew.
constexpr std::size_t kScanBytes = std::size_t{256} * 1024;

// Reads the records 1 to count of the table, a block at a time; false when a read fails or visit
// returns false.
bool scanRecords(int dataFile, const TableLayout& layout, std::uint32_t count,
                 const std::function<bool(const RecordView&)>& visit) {
    const std::uint32_t length = layout.fileRecordLength;
    // At least one record, even if a single one is longer than kScanBytes; records of 100 bytes
    // are read 2621 at a time. The record length must not be 0.
    const std::uint32_t perBlock = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kScanBytes / length));
    std::vector<unsigned char> block(static_cast<std::size_t>(perBlock) * length);
    // One view serves all records and points into the block, which the next read overwrites, so
    // visit must copy what it wants to keep.
    RecordView view{&layout, nullptr, 0};
    for (std::uint32_t first = 1; first <= count; first += perBlock) {
        const std::uint32_t records = std::min(perBlock, count - first + 1);
        const std::uint64_t at = layout.headerLength + static_cast<std::uint64_t>(first - 1) * length;
        if (!readExactly(dataFile, block.data(), static_cast<std::size_t>(records) * length, at))
            return false;
        for (std::uint32_t each = 0; each < records; ++each) {
            view.bytes = block.data() + static_cast<std::size_t>(each) * length;
            view.number = first + each;
            if (!visit(view))
                return false;
        }
        // Adding perBlock would wrap past the 32-bit limit here and start the loop over. Nothing
        // is missed, since the block just read already reached count.
        if (first > UINT32_MAX - perBlock)
            break;
    }
    return true;
}

}  // namespace

std::string ProductionIndex::words(std::size_t tag, const std::string& what) const {
    return "The index tag " + file_.tags()[tag].name + " of " + name_ + " " + what;
}

// Refuses the whole index at the first tag whose keys cannot be computed or kept in order, as
// changing the table would leave that tag behind. After a refusal tags_ may hold only part of the
// tags, so the other methods must wait for an open that returns 0.
std::int16_t ProductionIndex::open(int indexFile, const std::string& indexName, const TableLayout& layout,
                                   const std::string& alias) {
    name_ = indexName;
    layout_ = layout;
    tags_.clear();
    std::string problem;
    if (!file_.open(indexFile, problem))
        return refuse(kStatusAccessDenied, "The index file " + name_ + " cannot be brought up to date: " + problem +
                                               "; the table was not changed");
    static const std::string unchanged = ", which this program cannot compute; the table was not changed";
    for (std::size_t at = 0; at < file_.tags().size(); ++at) {
        const CdxTag& tag = file_.tags()[at];
        if (!tag.collation.empty())
            return refuse(kStatusAccessDenied,
                          words(at, "is sorted by the collation " + tag.collation +
                                        ", which this program cannot follow; the table was not changed"));
        // A single option bit outside the known ones is enough to refuse the tag.
        if ((tag.options & ~kCdxKnownOptions) != 0)
            return refuse(kStatusAccessDenied,
                          words(at, "is of a kind this program cannot keep; the table was not changed"));
        Tag each;
        each.key = KeyExpression::parse(tag.keyExpression, layout_, alias);
        // The key length in the file must also suit the type the expression gives; an expression
        // that parses is not enough.
        if (!each.key || !cdxKeyLengthFits(each.key->type(), each.key->isIntegerField(), tag.keyLength))
            return refuse(kStatusAccessDenied, words(at, "is built on " + tag.keyExpression + unchanged));
        if (!tag.forExpression.empty()) {
            each.condition = KeyExpression::parse(tag.forExpression, layout_, alias);
            if (!each.condition || each.condition->type() != ValueType::Logical)
                return refuse(kStatusAccessDenied,
                              words(at, "holds the records for which " + tag.forExpression + unchanged));
        }
        file_.setFiller(at, cdxFillerOf(each.key->type()));
        // These are the tags for which keysOf asks whether a key is held already.
        if ((tag.options & (kCdxUnique | kCdxCandidate)) != 0)
            file_.watchKeys(at);
        tags_.push_back(std::move(each));
    }
    // A loop of its own, so that loading starts only when each tag has passed the checks and has
    // its filler and key watching set.
    for (std::size_t at = 0; at < tags_.size(); ++at)
        tags_[at].figures = file_.load(at);
    return 0;
}

// False means that the condition or the key could not be computed. True with kept false means that
// the condition leaves the record out, and key is then not to be used.
bool ProductionIndex::keyOf(std::size_t tag, const RecordView& record, bool& kept, std::string& key) const {
    const Tag& each = tags_[tag];
    kept = false;
    if (each.condition) {
        if (!each.condition->evaluate(record, value_))
            return false;
        // Read before the key is evaluated, which may put its own result into the same value_.
        if (!value_.logical)
            return true;
    }
    const std::uint32_t keyLength = file_.tags()[tag].keyLength;
    if (each.key->joinedText(record, key)) {
        // Brings the joined text to the tag's key length: a text of 5 characters in a tag of 10
        // gets 5 fillers, and a longer text is cut.
        key.resize(keyLength, kCdxCharacterFiller);
    } else {
        if (!each.key->evaluate(record, value_))
            return false;
        putCdxKey(value_, keyLength, key);
    }
    kept = true;
    return true;
}

// Collects the entries of all the tags asked for in one pass over the table, then sorts each list.
// A key that cannot be computed, a failed read and a step that returns false all end it with
// false, and the caller cannot tell them apart.
bool ProductionIndex::entriesOf(const std::vector<std::size_t>& tags, int dataFile, std::uint32_t count,
                                const Step& step, std::vector<std::vector<CdxEntry>>& entries) const {
    entries.assign(tags.size(), {});
    std::string key;
    bool kept = false;
    const bool read = scanRecords(dataFile, layout_, count, [&](const RecordView& record) {
        for (std::size_t at = 0; at < tags.size(); ++at) {
            if (!keyOf(tags[at], record, kept, key))
                return false;
            if (kept)
                entries[at].push_back({key, record.number});
        }
        // Called once per record, after its keys are in the lists; an empty step is allowed.
        return !step || step();
    });
    if (!read)
        return false;
    auto before = [](const CdxEntry& a, const CdxEntry& b) {
        return compareCdxEntries(a.key, a.record, b.key, b.record) < 0;
    };
    for (std::size_t at = 0; at < tags.size(); ++at) {
        std::vector<CdxEntry>& list = entries[at];
        // The order decides more than the tree's layout: std::unique drops only neighbours with
        // equal keys and keeps the first of them. In a unique tag, A of record 3, A of record 7
        // and B of record 1 become A of 3 and B of 1.
        std::sort(list.begin(), list.end(), before);
        // A unique tag keeps the first record of each key.
        if ((file_.tags()[tags[at]].options & kCdxUnique) != 0)
            list.erase(std::unique(list.begin(), list.end(),
                                   [](const CdxEntry& a, const CdxEntry& b) { return a.key == b.key; }),
                       list.end());
    }
    return true;
}

std::vector<std::size_t> ProductionIndex::staleTags(int dataFile, std::uint32_t count) {
    // A tag holds an entry for every record, but for those its condition leaves out and, in a unique
    // tag, those whose key an earlier record has.
    std::vector<std::uint32_t> due(tags_.size(), count);
    // Only tags with a condition or the unique option need their records counted. If there are
    // none, the table is not read at all.
    std::vector<std::size_t> counted;
    for (std::size_t at = 0; at < tags_.size(); ++at) {
        if (tags_[at].condition || (file_.tags()[at].options & kCdxUnique) != 0) {
            due[at] = 0;
            counted.push_back(at);
        }
    }
    // Filled only for unique tags; the other sets stay empty.
    std::vector<std::set<std::string>> keys(tags_.size());
    std::string key;
    bool kept = false;
    const bool read = counted.empty() || scanRecords(dataFile, layout_, count, [&](const RecordView& record) {
                          for (std::size_t at : counted) {
                              if (!keyOf(at, record, kept, key))
                                  return false;
                              if (!kept)
                                  continue;
                              // A unique tag counts each key once.
                              if ((file_.tags()[at].options & kCdxUnique) == 0 || keys[at].insert(key).second)
                                  ++due[at];
                          }
                          return true;
                      });
    std::vector<std::size_t> stale;
    for (std::size_t at = 0; at < tags_.size(); ++at) {
        const std::optional<CdxTreeFigures>& figures = tags_[at].figures;
        // A failed scan makes every tag stale, as the counts are then incomplete. Otherwise a tag
        // is stale without figures, with another number of entries than due, or with a record
        // number past the table's end: 99 entries for 100 records in a plain tag is stale.
        if (!read || !figures || figures->entries != due[at] || figures->greatestRecord > count)
            stale.push_back(at);
    }
    return stale;
}

bool ProductionIndex::rebuild(const std::vector<std::size_t>& tags, int dataFile, std::uint32_t count,
                              const Step& step) {
    std::vector<std::vector<CdxEntry>> entries;
    // The entries of all the tags are ready before the first tree is replaced, so a failure or a
    // stop leaves each tree as it was.
    if (!entriesOf(tags, dataFile, count, step, entries))
        return false;
    for (std::size_t at = 0; at < tags.size(); ++at) {
        file_.rebuild(tags[at], entries[at]);
        // Gives the tag figures even if it had none, without which keysOf would go on refusing
        // records. The greatest record is set to count, an upper bound that staleTags accepts for
        // the same count.
        tags_[tags[at]].figures = CdxTreeFigures{static_cast<std::uint32_t>(entries[at].size()), count};
    }
    return true;
}

// Runs before the record is written and inserts nothing, so that a refusal leaves both table and
// index unchanged. On success keys holds one key per tag, and taken tells which of them add is to
// enter.
std::int16_t ProductionIndex::keysOf(const RecordView& record, RecordKeys& keys) {
    keys.keys.resize(tags_.size());
    keys.taken.assign(tags_.size(), false);
    for (std::size_t at = 0; at < tags_.size(); ++at) {
        const CdxTag& tag = file_.tags()[at];
        if (!tags_[at].figures)
            return refuse(kStatusAccessDenied, words(at, "does not hold together; the record was not written"));
        bool kept = false;
        if (!keyOf(at, record, kept, keys.keys[at]))
            return refuse(kStatusAccessDenied,
                          words(at, "is built on " + tag.keyExpression +
                                        ", which this program cannot compute for record " +
                                        std::to_string(record.number) + "; the record was not written"));
        keys.taken[at] = kept;
        // Only a key already held in a candidate or unique tag goes on to the checks below; in
        // other tags equal keys may repeat.
        if (!kept || (tag.options & (kCdxCandidate | kCdxUnique)) == 0 || !file_.holds(at, keys.keys[at]))
            continue;
        // Tested ahead of unique, so a tag with both options refuses the record instead of leaving
        // it out.
        if ((tag.options & kCdxCandidate) != 0)
            return refuse(kStatusAccessDenied,
                          words(at, "takes each key once, and record " + std::to_string(record.number) +
                                        " has a key it holds already; the record was not written"));
        if ((tag.options & kCdxUnique) != 0)
            keys.taken[at] = false;
    }
    return 0;
}

// Takes what keysOf filled for the same record. Duplicates are not checked again, so no other
// insertion may come between the two calls. The figures are left as they were, which is why
// staleTags belongs before any add.
void ProductionIndex::add(const RecordKeys& keys, std::uint32_t record) {
    for (std::size_t at = 0; at < keys.taken.size() && at < tags_.size(); ++at) {
        if (keys.taken[at])
            file_.insert(at, keys.keys[at], record);
    }
}

bool ProductionIndex::empty() {
    for (std::size_t at = 0; at < tags_.size(); ++at) {
        file_.empty(at);
        // Fresh figures rather than none, so that keysOf accepts records for the emptied tag.
        tags_[at].figures = CdxTreeFigures{};
    }
    return file_.flush();
}

}  // namespace vmq
