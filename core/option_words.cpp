/*
 * Translates between request words sent by the host and stored option bits, driven by three
 * constant tables. ApplyOptionRequests goes from requests to bits and reports what toggled; the
 * read-back functions go the other way and name each option's state. Values that are not a plain
 * on/off pair stay out of the tables and are added by the two specialised read-back functions.
 */
#include "core/option_words.h"

namespace qd {
namespace {

// Within each 16-bit half the partner bits mirror the options: the lowest option pairs with the
// highest bit, 0x1 with 0x8000 and 0x80 with 0x100.
constexpr OptionRule kStyleRules[] = {
    {0x1, 0x1, 0x8000},          {0x2, 0x2, 0x4000},          {0x4, 0x4, 0x2000},
    {0x8, 0x8, 0x1000},          {0x10, 0x10, 0x800},         {0x20, 0x20, 0x400},
    {0x40, 0x40, 0x200},         {0x80, 0x80, 0x100},         {0x10000, 0x10000, 0x80000000},
    {0x20000, 0x20000, 0x40000000}, {0x40000, 0x40000, 0x20000000}, {0x80000, 0x80000, 0x10000000},
    {0x100000, 0x100000, 0x8000000}, {0x200000, 0x200000, 0x4000000}, {0x400000, 0x400000, 0x2000000},
    {0x800000, 0x800000, 0x1000000},
};

// 0x1, 0x8 and 0x8000 are absent because they form one three-way choice, which
// ReadBackBehaviourOptions adds.
constexpr OptionRule kBehaviourRules[] = {
    {0x2, 0x2, 0x4000},          {0x4, 0x4, 0x2000},          {0x10, 0x10, 0x1000},
    {0x20, 0x20, 0x800},         {0x80, 0x80, 0x400},         {0x10000, 0x10000, 0x80000000},
    {0x20000, 0x20000, 0x40000000}, {0x40000, 0x40000, 0x20000000}, {0x80000, 0x80000, 0x10000000},
    {0x100000, 0x100000, 0x8000000}, {0x200000, 0x200000, 0x4000000}, {0x400000, 0x400000, 0x2000000},
    {0x800000, 0x800000, 0x1000000},
};

// The two-bit value 0x18 is not a simple option; its requests are handled by the caller.
constexpr OptionRule kSecondRules[] = {
    {0x1, 0x1, 0x8000},      {0x2, 0x2, 0x4000},       {0x4, 0x4, 0x2000},
    {0x20, 0x20, 0x800},     {0x40, 0x40, 0x400},      {0x80, 0x80, 0x200},
    {0x10000, 0x10000, 0x100}, {0x20000, 0x20000, 0x80000000}, {0x40000, 0x40000, 0x40000000},
    {0x80000, 0x80000, 0x20000000},
};

// N comes from the array type, so the count follows the table when a rule is added.
template <int N>
constexpr OptionTable TableOf(const OptionRule (&rules)[N]) {
  return OptionTable{rules, N};
}

constexpr uint32_t kBehaviourReadOnly = 0x1;
constexpr uint32_t kBehaviourProtected = 0x8;
constexpr uint32_t kBehaviourNeitherPartner = 0x8000;
constexpr uint32_t kSecondValueMask = 0x18;
constexpr uint32_t kSecondValueZero = 0x1000;

}  // namespace

OptionTable StyleOptionRules() { return TableOf(kStyleRules); }
OptionTable BehaviourOptionRules() { return TableOf(kBehaviourRules); }
OptionTable SecondBehaviourOptionRules() { return TableOf(kSecondRules); }

uint32_t ApplyOptionRequests(const OptionTable& table, uint32_t requests, uint32_t* bits) {
  uint32_t changed = 0;
  for (int i = 0; i < table.count; ++i) {
    const OptionRule& rule = table.rules[i];
    // With both requests present the option flips: 0x8001 on the style table sets 0x1 when it is
    // clear and clears it when it is set.
    if ((requests & rule.set_request) && !(*bits & rule.option)) {
      *bits |= rule.option;
      changed |= rule.option;
      continue;
    }
    if ((requests & rule.clear_request) && (*bits & rule.option)) {
      *bits &= ~rule.option;
      changed |= rule.option;
    }
  }
  return changed;
}

uint32_t ReadBackOptions(const OptionTable& table, uint32_t bits) {
  uint32_t answer = 0;
  for (int i = 0; i < table.count; ++i) {
    const OptionRule& rule = table.rules[i];
    // Bits that no rule covers are left out of the answer.
    answer |= (bits & rule.option) ? rule.option : rule.clear_request;
  }
  return answer;
}

uint32_t ReadBackBehaviourOptions(uint32_t bits) {
  uint32_t answer = ReadBackOptions(BehaviourOptionRules(), bits);
  // Read-only wins when both bits are set, so exactly one of the three values is reported.
  if (bits & kBehaviourReadOnly) {
    answer |= kBehaviourReadOnly;
  } else if (bits & kBehaviourProtected) {
    answer |= kBehaviourProtected;
  } else {
    answer |= kBehaviourNeitherPartner;
  }
  return answer;
}

uint32_t ReadBackSecondBehaviourOptions(uint32_t bits) {
  uint32_t answer = ReadBackOptions(SecondBehaviourOptionRules(), bits);
  // A stored 0x8 reads back as 0x8; 0 needs 0x1000 to be visible in the answer.
  answer |= (bits & kSecondValueMask) ? (bits & kSecondValueMask) : kSecondValueZero;
  return answer;
}

}  // namespace qd
