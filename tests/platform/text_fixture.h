// A memory DC for the text tests, optionally in the twips mapping at a chosen resolution
// (window extent 1440 against a viewport extent of the resolution), and a font helper.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "qdwin/gdi.h"

class TextDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override {
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    for (HFONT font : fonts_) DeleteObject(font);
    DeleteDC(dc_);
  }
  // Twips in logical units: 1440 logical units are `dpi` device pixels.
  void SetTwips(int dpi) {
    SetMapMode(dc_, MM_ANISOTROPIC);
    SetWindowExtEx(dc_, 1440, 1440, nullptr);
    SetViewportExtEx(dc_, dpi, dpi, nullptr);
  }
  HFONT Font(const char16_t* face, int height, int weight = FW_NORMAL, BYTE charset = DEFAULT_CHARSET,
             BYTE pitch = 0) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charset;
    lf.lfPitchAndFamily = pitch;
    for (int i = 0; face[i] != 0 && i < 31; ++i) lf.lfFaceName[i] = face[i];
    HFONT font = CreateFontIndirectW(&lf);
    fonts_.push_back(font);
    return font;
  }
  void Select(HFONT font) { SelectObject(dc_, font); }
  std::u16string Face() {
    WCHAR face[32] = {};
    GetTextFaceW(dc_, 32, face);
    return face;
  }
  HDC dc_ = nullptr;
  std::vector<HFONT> fonts_;
};
