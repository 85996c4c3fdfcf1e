// Region: device-unit areas as pixman's y-x banded rectangles. Copies are deep; every
// operation leaves a valid (possibly empty) region.
#include "gdi/device_context.h"

namespace qdwin::gdi {

// Wraps a pixman region as a value type with set operations and queries. Each object owns the
// storage behind region_, so it is initialised before any other pixman call and released once at
// the end. The operations change the object in place, and rectangles are half-open: right and
// bottom lie outside.
Region::Region() { pixman_region32_init(&region_); }
Region::Region(const RECT& rect) {
  pixman_region32_init(&region_);
  SetRect(rect);
}
Region::Region(const Region& other) {
  // pixman's copy reuses or frees the target's old storage, so the target must be a valid region
  // first.
  pixman_region32_init(&region_);
  pixman_region32_copy(&region_, &other.region_);
}
Region& Region::operator=(const Region& other) {
  if (this != &other) pixman_region32_copy(&region_, &other.region_);
  return *this;
}
Region::~Region() { pixman_region32_fini(&region_); }

// The old storage is released first because pixman's init calls overwrite the structure without
// freeing it. A rectangle with no width or height, or with reversed edges, gives an empty region;
// nothing is reordered here.
void Region::SetRect(const RECT& rect) {
  pixman_region32_fini(&region_);
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    pixman_region32_init(&region_);
    return;
  }
  pixman_region32_init_rect(&region_, rect.left, rect.top, static_cast<unsigned>(rect.right - rect.left),
                            static_cast<unsigned>(rect.bottom - rect.top));
}

// The casts only satisfy pixman's parameter types; these queries do not change the region.
bool Region::Empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region_)); }

RECT Region::Box() const {
  if (Empty()) return RECT{0, 0, 0, 0};
  const pixman_box32_t* box = pixman_region32_extents(const_cast<pixman_region32_t*>(&region_));
  return RECT{box->x1, box->y1, box->x2, box->y2};
}

int Region::Complexity() const {
  if (Empty()) return NULLREGION;
  return pixman_region32_n_rects(const_cast<pixman_region32_t*>(&region_)) == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::vector<RECT> Region::Rects() const {
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region_), &count);
  std::vector<RECT> out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  return out;
}

void Region::Intersect(const Region& other) {
  pixman_region32_intersect(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}
void Region::Unite(const Region& other) {
  pixman_region32_union(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}
void Region::Subtract(const Region& other) {
  pixman_region32_subtract(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}
// The part only in other is computed first, since Subtract then changes this region. With columns
// 0..10 and 5..15 it is 10..15, what remains here is 0..5, and the union holds both.
void Region::Xor(const Region& other) {
  Region only_other(other);
  only_other.Subtract(*this);
  Subtract(other);
  Unite(only_other);
}
void Region::Offset(int dx, int dy) { pixman_region32_translate(&region_, dx, dy); }

bool Region::Contains(int x, int y) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&region_), x, y, nullptr);
}

// Writes box only on a hit; PixelPlotter relies on this to keep its last good rectangle.
bool Region::Contains(int x, int y, RECT* box) const {
  pixman_box32_t found{};
  if (!pixman_region32_contains_point(const_cast<pixman_region32_t*>(&region_), x, y, &found)) return false;
  *box = RECT{found.x1, found.y1, found.x2, found.y2};
  return true;
}

bool Region::Overlaps(const RECT& rect) const {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  pixman_box32_t box{rect.left, rect.top, rect.right, rect.bottom};
  // Partial overlap counts as well as full containment.
  return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&region_), &box) != PIXMAN_REGION_OUT;
}

// The banded form is unique for a given area, so regions built in different ways still compare
// equal.
bool Region::Equals(const Region& other) const {
  return pixman_region32_equal(const_cast<pixman_region32_t*>(&region_),
                               const_cast<pixman_region32_t*>(&other.region_));
}

}  // namespace qdwin::gdi
