// The style option bits, the behaviour option bits and the second behaviour word: each
// option has one request bit that sets it and one that clears it, and reads back as itself
// when set or as its partner (the clearing request) when clear.
//
// ApplyOptionRequests examines an option's set request first; when that toggled the bit the
// clear request of the same option is not examined. An option already in the requested state
// does nothing.
#pragma once

#include <cstdint>

namespace qd {

struct OptionRule {
  uint32_t option;
  uint32_t set_request;
  uint32_t clear_request;
};

struct OptionTable {
  const OptionRule* rules;
  int count;
};

OptionTable StyleOptionRules();
OptionTable BehaviourOptionRules();
OptionTable SecondBehaviourOptionRules();

// Applies the requests to *bits; answers the option bits that changed.
uint32_t ApplyOptionRequests(const OptionTable& table, uint32_t requests, uint32_t* bits);
// Each option as itself when set, else its partner.
uint32_t ReadBackOptions(const OptionTable& table, uint32_t bits);
// The behaviour word read back: its table, plus 0x1 (read-only), else 0x8 (protected), else
// 0x8000.
uint32_t ReadBackBehaviourOptions(uint32_t bits);
// The second word read back: its table, plus its 0x18 value as it stands, or 0x1000 when 0.
uint32_t ReadBackSecondBehaviourOptions(uint32_t bits);

}  // namespace qd
