// ViewStateScope: the view state a drawing call changes on an instance for its own duration
// (zoom, scroll positions, output device, layout request bits), put back on every path when
// the scope ends.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"

namespace qd {

class ViewStateScope {
 public:
  explicit ViewStateScope(CEditorInstance* instance)
      : instance_(instance), zoom_(instance->zoom), scroll_x_(instance->scroll_x), scroll_y_(instance->scroll_y),
        device_(instance->output_device), requests_(instance->layout_request_bits) {}
  ~ViewStateScope() {
    instance_->zoom = zoom_;
    instance_->scroll_x = scroll_x_;
    instance_->scroll_y = scroll_y_;
    instance_->output_device = device_;
    instance_->layout_request_bits = requests_;
  }
  ViewStateScope(const ViewStateScope&) = delete;
  ViewStateScope& operator=(const ViewStateScope&) = delete;

 private:
  CEditorInstance* instance_;
  uint16_t zoom_;
  int32_t scroll_x_, scroll_y_;
  OutputDevice* device_;
  uint32_t requests_;
};

}  // namespace qd
