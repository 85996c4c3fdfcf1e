// Languages of a character-format change, run by run, and what depends on them.
#include "format/char_format_languages.h"

#include "core/charset_lookup.h"
#include "fields/date_field_changes.h"
#include "fields/host_languages.h"
#include "fields/proofing_marks.h"
#include "store/char_runs.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint16_t kLanguageNotSet = 0xFFFF;
constexpr uint16_t kNoLanguage = 0;

// The new font of each run of the range, in the order SetRangeCharAttributes hands them out.
class FontCursor {
 public:
  FontCursor(const uint16_t* indexes, int count, const LOGFONTW* fonts) : indexes_(indexes), count_(count), fonts_(fonts) {}
  const LOGFONTW* Next() {
    if (indexes_ == nullptr || fonts_ == nullptr || next_ >= count_ || indexes_[next_] == 0) return nullptr;
    return &fonts_[indexes_[next_++] - 1];
  }

 private:
  const uint16_t* indexes_;
  int count_;
  const LOGFONTW* fonts_;
  int next_ = 0;
};

void SetLanguagesOfRange(CTextBlock* block, uint16_t from, uint16_t to, const uint16_t* indexes, int count,
                         const LOGFONTW* fonts, uint16_t language) {
  const uint16_t first = FindRunAtPos(block->runs.data(), from + 1, block->run_count(), 1);
  const uint16_t last = FindRunAtPos(block->runs.data(), to, block->run_count(), 0);
  FontCursor cursor(indexes, count, fonts);
  for (uint16_t k = first; k <= last && k <= block->run_count(); ++k) {
    if (RunTakesLanguage(cursor.Next(), language)) block->Run(k).language = language;
  }
}

void FollowLanguageChange(HWND window, CEditorInstance* instance, CTextBlock* block, uint16_t from, uint16_t to,
                          uint16_t language) {
  if (language == kLanguageNotSet) return;
  if (language == kNoLanguage && instance->language_callback != nullptr) {
    ErrorCode error = kOk;
    (void)ApplyHostLanguages(block, from + 1, to - from, instance->language_callback, instance->top_control_window,
                             &error);
    if (error != kOk) ReportErrorDeferred(window, error);
  }
  if (instance->check_callback != nullptr) {
    const ErrorCode error = RecheckAfterEdit(block, to, to - from, instance);
    if (error != kOk) ReportErrorDeferred(window, error);
  }
  if (MarkDateFieldsChanged(instance, block, from, to)) instance->behaviour_options |= kBehaviourFormFieldFlushDue;
}

}  // namespace

bool RunTakesLanguage(const LOGFONTW* font, uint16_t language) {
  // No language has no character set of its own: every run may drop its language.
  if (font == nullptr || language == kNoLanguage) return true;
  return font->lfCharSet == GetCharsetForLocale(language);
}

ErrorCode ApplyRangeWithLanguage(HWND window, CEditorInstance* instance, CTextBlock* block, uint16_t from, uint16_t to,
                                 uint16_t* indexes, int index_count, const LOGFONTW* fonts, const CharChange& change) {
  // Everything but the language first, without merging, so that the runs still line up with
  // the font indexes.
  ErrorCode rc = SetRangeCharAttributes(from + 1, to, block, indexes, index_count, fonts, instance->formatting_device,
                                        change.baseline, change.colors, change.style, kNotSetSmall, change.effects,
                                        change.spacing, static_cast<int16_t>(change.scaling), false);
  if (rc != kOk) return rc;
  if (change.language != kLanguageNotSet) {
    SetLanguagesOfRange(block, from, to, indexes, index_count, fonts, change.language);
  }
  MergeEqualRuns(block);
  FollowLanguageChange(window, instance, block, from, to, change.language);
  return kOk;
}

}  // namespace qd
