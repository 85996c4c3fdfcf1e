/* The public interface of the word-processing component qd34: the exported functions, and the
 * message, notification and error numbers a host uses. C and C++. */
#ifndef QD34_H
#define QD34_H

#include "qdwin/types.h"
#include "qdwin/gdi_text.h"

QDWIN_BEGIN_DECLS

/* ---- records ---- */

/* What the host receives with WM_NOTIFY, QDM_SELFNOTIFY or its NotifyCallback. It begins with
 * the standard notification header (NMHDR). */
typedef struct NotificationRecord {
  HWND hwndFrom;       /* the editor window */
  UINT_PTR idFrom;     /* its control id */
  UINT code;           /* QDN_ code */
  UINT header_padding; /* alignment of the standard header */
  UINT value;
  UINT handled;        /* a host that handles WM_NOTIFY sets it to make its answer count */
  INT parameter;
  UINT unused;
} NotificationRecord;

/* The creation-parameter block: what a host that creates an editor window by the class name
 * "QD34" passes as the creation parameter (CreateWrenfoldW builds it). */
#pragma pack(push, 1)
typedef struct CreationParameterBlock {
  const LOGFONTW* font; /* replaces the default font of the new window, or null */
  HWND source_window;   /* an editor window whose settings the new one takes over, or null */
  BYTE reserved[48];    /* zero */
} CreationParameterBlock;

/* What a nested editor window sends its TopControlWindow with QDM_PREVIEWINPUT. */
typedef struct PreviewInputRecord {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;  /* mouse messages: the point in the top control's client pixels */
  UINT identity;  /* WM_GETOBJECT: the nested window's identity, else 0 */
  HWND window;    /* the nested window */
} PreviewInputRecord;
#pragma pack(pop)

/* A host function that receives notifications instead of the parent window. */
typedef INT (*NotifyCallback)(NotificationRecord* record);
/* A host function that receives owner messages instead of the TopControlWindow. */
typedef LRESULT (*OwnerCallback)(UINT message, WPARAM wparam, LPARAM lparam);

/* ---- hyphenation ---- */
/* The host's hyphenation function, installed with QDM_SETHYPHENATION. It receives a
 * zero-terminated copy of a word that does not fit its line, the number of its characters
 * that fit, the word's length, two zeros and the language code of the word's runs, and
 * returns the number of characters before the break, 0 for none. An answer outside
 * 1 .. min(fit_count, word_length - 1) counts as none. */
typedef INT (*HyphenationCallback)(const WCHAR* word, INT fit_count, INT word_length, INT reserved1,
                                   INT reserved2, INT language);

/* ---- proofing ---- */
/* The host's checker, installed with QDM_SETCHECKCALLBACK 1: a zero-terminated phrase, the
 * top control window and the phrase's language; answers a global block of a DWORD count and
 * count items of 16 bytes {DWORD first, DWORD last (1-based in the text), WORD flags, 6
 * unused}, or null. The control frees the block. */
typedef HGLOBAL (*CheckCallback)(const WCHAR* text, HWND window, WORD language);
/* The language callback (QDM_SETCHECKCALLBACK 3): the same items, the WORD the language. */
typedef HGLOBAL (*LanguageCallback)(const WCHAR* text, HWND window);
#define QDM_SETCHECKCALLBACK 1945 /* wParam 0/1 remove/set the checker, 2/3 the language callback */
#define QDM_GETMARKCOUNT 1946     /* wParam kind mask: 1 plain, 2 ignored, 4 second kind */
#define QDM_GETMARK 1947          /* wParam mark number; lParam two DWORD out (1-based) */
#define QDM_REPLACEMARK 1948
#define QDM_FINDNEXTMARK 1949     /* wParam low options (4: on to the next), high kinds; lParam position */
#define QDM_GETMARKFLAGS 1959
#define QDM_SETMARKFLAGS 1960     /* lParam low word bits to set, high word bits to clear */
#define QDM_IGNOREMARK 1963

/* ---- exported functions ---- */

/* The version number, 3405, at any time. */
QD_EXPORT int QDGetVersion(void);

/* Reads and clears the pending error: the whole public code (number, area, extra byte,
 * class, one byte each from the lowest), or 0 when none is pending. */
QD_EXPORT DWORD QDGetErrorCode(void);
/* The same without the class byte (bits 0-23). */
QD_EXPORT DWORD GetErrorCode(void);

/* The names of the parts (such as worksheets) of a document file, as the formula module
 * qd34_xlx.dll reports them; the three arguments are passed to it unchanged. Returns a list of
 * zero-terminated UTF-16 names ended by an empty name, in one fixed global memory block that
 * the caller frees with GlobalFree; null when the module or its entry point is missing. */
QD_EXPORT WCHAR* QDGetDocumentPartNames(ULONG_PTR a, ULONG_PTR b, ULONG_PTR c);

/* Creates an editor window as a hidden child of the parent with both scroll bars: control id
 * (low 16 bits), rectangle in the parent's client pixels, and an optional pointer that is a
 * source editor window when it names a window, else a LOGFONTW for the default font. Null
 * on failure, with the error pending for QDGetErrorCode. */
QD_EXPORT HWND CreateWrenfoldW(HWND parent, UINT id, const RECT* rect, const void* source_or_font);

/* What a PDF export module hands back to PageDataCallBack: the editor window, its instance
 * (as the core set it up; only the window is read) and the export options, in this order. */
#pragma pack(push, 1)
typedef struct QDPAGECALLBACKCONTEXT {
  HWND window;
  void* instance;
  void* export_options;
} QDPAGECALLBACKCONTEXT;
#pragma pack(pop)

/* The 1-based page of the context's editor window as SVG text (headers and footers, body and
 * structure markers) in a fixed global memory block that becomes the caller's; null for a page
 * beyond the last, a null context, or a window that no longer exists. */
QD_EXPORT HGLOBAL PageDataCallBack(int page, const QDPAGECALLBACKCONTEXT* context);

/* Checks a native document image held in a global memory block without changing it: 0 when
 * it is valid, else 0x10000 | area << 8 | number of the first fault's error code. The out,
 * when given, receives the image size on success and the fault's byte offset otherwise. */
QD_EXPORT DWORD DebugQDFormat(HGLOBAL image, ULONGLONG* size_or_offset);

/* The window procedure of the class "QD34". */
QD_EXPORT LRESULT QD_WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

/* ---- messages ---- */
#define QDM_GETSEL 1132           /* lParam: null or two INT {caret, anchor} out */
#define QDM_SETSTYLEOPTIONS 1157
#define QDM_SETSEL 1158           /* wParam nonzero: lParam points to two INT {caret, anchor} */
#define QDM_SETBEHAVIOROPTIONS 1169
#define QDM_CLEARHEADERFOOTERUNDO 1296
#define QDM_SETHOSTMODE 1348      /* wParam: the HostMode; the window becomes its own top control */
#define QDM_LOAD 1625
#define QDM_SAVE 1626
#define QDM_REPLACESEL 1642
#define QDM_SETTEXT 1649
#define QDM_SAVENATIVE 2024     /* wParam ExportOptions or 0; lParam destination or 0 */
#define QDM_GETNATIVESIZE 2025  /* wParam ExportOptions or 0: the whole image's byte size */
#define QDM_LOADNATIVEFILE 2026   /* wParam file handle at the image; lParam 0 or two INTs (extents) */
#define QDM_LOADNATIVEMEMORY 2027 /* lParam the start of a global block holding the image */
#define QDM_SAVEOLDNATIVE 2029  /* wParam file handle: the 8-bit flavour written there */
#define QDM_SETNOTIFYCALLBACK 1888
#define QDM_ACTIVATETEXTFRAME 1889  /* lParam frame id; 0 leaves the active frame */
/* Text frames, wParam the frame's id (0 the selected object). */
#define QDM_SETCURRENTTEXTFRAME 1878      /* lParam frame id; 0 none; -1 the editor itself */
#define QDM_GETTEXTFRAMEBACKCOLOR 1879
#define QDM_SETTEXTFRAMEBACKCOLOR 1880    /* lParam COLORREF; 0x50000000 the owner's background */
#define QDM_GETTEXTFRAMEBORDERWIDTH 1881  /* lParam WORD out: twips, 0 without border */
#define QDM_SETTEXTFRAMEBORDERWIDTH 1882  /* lParam twips; 0 switches the border off */
#define QDM_GETTEXTFRAMEMARGINS 1883      /* lParam RECT out: twips */
#define QDM_SETTEXTFRAMEMARGINS 1884      /* lParam RECT */
#define QDM_GETTEXTFRAMEBORDERCOLOR 2329
#define QDM_SETTEXTFRAMEBORDERCOLOR 2330
#define QDM_GETTEXTFRAMEOPTIONS 2331      /* 64 double border, else 32 */
#define QDM_SETTEXTFRAMEOPTIONS 2332      /* lParam 0x40 double border */
#define QDM_SETPROTECTION 1993
#define QDM_GETOBJECTWINDOW 1999
#define QDM_GETHEADERFOOTERWINDOW 2000
/* Headers and footers of sections. */
#define QDM_ACTIVATEHEADERFOOTER 1284
#define QDM_ADDHEADERFOOTER 1285
#define QDM_SETMESSAGETARGET 1286
#define QDM_GETHEADERFOOTERPOS 1287
#define QDM_SETHEADERFOOTERPOS 1288
#define QDM_REMOVEHEADERFOOTER 1289
#define QDM_ISHEADERFOOTERWINDOW 1290
#define QDM_GETHEADERFOOTERKINDS 1291
#define QDM_GETHEADERFOOTERPAGE 1292
#define QDM_GETHEADERFOOTERSTYLE 1293
#define QDM_GETACTIVEHEADERFOOTER 1294
#define QDM_SETHEADERFOOTERSTYLE 1295
/* Text fields: ids in wParam, FieldTypeFilter words, FieldAttributeWord words. */
#define QDM_GETFIELDRECT 1216
#define QDM_APPLYFIELDEDGE 1217       /* wParam: field-edge action code 1..8 */
#define QDM_GETCARETFIELD 1218
#define QDM_FIELDEXISTS 1222
#define QDM_GETFIELDDATA 1223         /* lParam: FieldHostData; the copy at 20 is the caller's */
#define QDM_GETFIELDATTRIBUTES 1225
#define QDM_GETCURRENTFIELD 1226
#define QDM_GETFIELDPOSITION 1228     /* lParam: null or two INT {start, end} out */
#define QDM_SETFIELDATTRIBUTES 1230
#define QDM_DELETEFIELD 1231          /* lParam: 1 the text too, 2 queue QDN_FIELDDELETED */
#define QDM_GETNEXTFIELD 1232
#define QDM_SETFIELDDATA 1233         /* lParam: FieldHostData {4 unused, value, size, data, out copy} */
#define QDM_SETFIELDTEXT 1628
#define QDM_GETFIELDTEXT 1629
#define QDM_INSERTFIELD 1630          /* wParam: insertion flags; lParam: text or null */
#define QDM_GETFIELDTYPEDATA 1653
#define QDM_SELECTFIELD 1654          /* wParam: 4 by name, 6 by number, else by id; lParam: name, number or id */
#define QDM_SETFIELDTYPEDATA 1655
#define QDM_PAGENUMBERFIELDDIALOG 1964 /* wParam: field id, high word 1 hosted */
#define QDM_GETFIELDPROPERTIES 2001   /* lParam: FieldProperties */
#define QDM_SETFIELDPROPERTIES 2002   /* lParam: FieldProperties */
#define QDM_INSERTTYPEDFIELD 2003     /* lParam: InsertFieldRequest */
#define QDM_GETFORMFIELDPOPUPINFO 2004 /* lParam: FormFieldPopupInfo */
#define QDM_FORMFIELDPOPUP 2005       /* lParam: 1 select the field, other: close the pop-up */
#define QDM_GETFIELDBYINDEX 2006      /* wParam: n from 1; lParam: FieldTypeFilter */
#define QDM_GETDATEFORMATS 2007       /* answer: date pictures in a fixed block the caller frees */
#define QDM_TOGGLECHECKBOX 2008
#define QDM_GETCHECKBOXCHARS 2009     /* lParam: 0 checked, other unchecked; a fixed block the caller frees */
#define QDM_GETFIELDSINRANGE 2011     /* wParam: FieldTypeFilter; lParam: two INT {start, end} or null */
#define QDM_FORMFIELDDIALOG 2336      /* wParam: field id, high word 1 hosted */
#define QDM_GETFIELDNAME 2352         /* answer: a BSTR the caller frees */
#define QDM_SETFIELDNAME 2353         /* lParam: the name, null or empty removes it */
#define QDFT_HYPERLINK 1
#define QDFT_TARGETLINK 2
#define QDFT_PAGENUMBER 3
#define QDFT_NAMED 4
#define QDFT_NUMBERED 6
#define QDFT_PAGECOUNT 9
#define QDFT_CHECKBOX 14
#define QDFT_DROPDOWN 15
#define QDFT_TEXTFORMFIELD 16
#define QDFT_DATE 17
#define QDM_LOADHEADERFOOTER 1367
#pragma pack(push, 1)
/* lParam of QDM_INSERTTYPEDFIELD. */
typedef struct InsertFieldRequest {
  WORD size;
  const WCHAR* text;
  DWORD flags;
  BYTE type;
  DWORD value;
  DWORD data_size;
  const void* data;
  SHORT width; /* twips; 0: 2000 for drop-down, text and date fields */
} InsertFieldRequest;
/* lParam of QDM_GETFIELDPROPERTIES (fills 2..12) and QDM_SETFIELDPROPERTIES. */
typedef struct FieldProperties {
  WORD size;              /* 82, not checked */
  DWORD attributes;       /* FieldAttributeWord */
  DWORD color;            /* highlight colour; setting: 0x80000000 unchanged */
  BYTE percent;           /* highlight percentage; setting: 0 unchanged */
  SHORT width;            /* twips, drop-down, text and date fields; setting: 0 unchanged */
  WORD request;           /* setting: 1 host data, 2 type data, 4 name */
  BYTE unused[26];
  LONG host_value;
  DWORD host_size;
  const void* host_data;
  BYTE type;
  DWORD type_value;
  DWORD type_size;
  const void* type_data;
  const WCHAR* name;      /* null or empty removes the name */
} FieldProperties;
/* lParam of QDM_GETFORMFIELDPOPUPINFO: the open pop-up's field and, on request, its font. */
typedef struct FormFieldPopupInfo {
  WORD unused;
  WORD request;   /* 1: the font too */
  DWORD editable; /* 1 when the field may be typed over (flag 0x02 clear) */
  WORD field_id;
  WCHAR* face;    /* a BSTR the caller frees, or null */
  LONG height;    /* device pixels at the zoom; a character height is positive */
  DWORD bold;     /* 1 for weight 700 */
  DWORD charset;
} FormFieldPopupInfo;
#pragma pack(pop)

/* ---- range fields: the seven position-range lists of a window ---- */
#define QDRF_MARKEDRANGE 0
#define QDRF_EDITABLEREGION 1
#define QDRF_TRACKEDCHANGE 2
#define QDRF_TARGET 3
#define QDRF_TOCFIELD 4
#define QDRF_COMMENT 5
#define QDRF_FOOTNOTE 6
#define QDM_ADDRANGEFIELD 1976        /* lParam RangeFieldInfo: status << 16 | 1 when added */
#define QDM_REMOVERANGEFIELD 1977     /* wParam removal mode; lParam RangeFieldInfo */
#define QDM_SETRANGEFIELD 1978
#define QDM_GETRANGEFIELDCOUNT 1979   /* wParam kind */
#define QDM_GETRANGEFIELD 1980
#define QDM_GOTORANGEFIELD 1981       /* wParam scroll mode */
#define QDM_GETRANGEFIELDAT 1982      /* wParam kind; lParam 0 at, 1 next, 2 previous */
#define QDM_GETREMOVEDRANGEFIELD 1995
#define QDM_ACCEPTCHANGE 1996         /* wParam 1 accept, else reject */
#define QDM_GETNESTEDRANGEFIELDS 2010 /* wParam 0x200: the replies */
#define QDM_EDITCOMMENT 2022
#define QDM_GETRANGEFIELDDISPLAY 2327 /* wParam kind */
#define QDM_SETRANGEFIELDDISPLAY 2328 /* wParam kind; lParam display bits 1, 2, 4 */
#pragma pack(push, 1)
/* The public record of one range-field entry; BSTRs the control fills are the caller's. */
typedef struct RangeFieldInfo {
  WORD size; /* 105 */
  INT start; /* a target's -1: the caret */
  INT length;
  SHORT flags;
  DWORD color; /* 0x80000000 keeps it when setting */
  BYTE percent;
  INT user_value; /* -1 keeps it when setting */
  WCHAR* name; /* BSTR */
  DWORD index; /* 1-based, 0 when not given */
  WORD nesting_level;
  INT innermost;
  INT outermost;
  WORD kind;
  WORD id;
  DWORD time_low;
  DWORD time_high;
  DWORD extra; /* 0xFFFFFFFF keeps it when setting */
  WCHAR* second; /* BSTR */
  BYTE request_flags; /* 1 fill the second string, 2 no author for a new comment, 4 no name */
  BYTE reserved1;
  WORD parent_id;
  BYTE reserved[34];
} RangeFieldInfo;
#pragma pack(pop)

/* The record QDM_GETHEADERFOOTERPAGE fills (cleared first): the active header/footer's page. */
#pragma pack(push, 1)
typedef struct QDHEADERFOOTERPAGE {
  INT page_shown;     /* the number shown on the page; 0 when no header/footer is active */
  INT pages_in_range; /* pages of the page's numbering range */
  INT section;        /* section of the active header/footer */
  INT restarted;      /* 1 when a numbering restart applies to the page */
  INT page_count;     /* pages of the document */
  BYTE reserved[32];  /* zero */
} QDHEADERFOOTERPAGE;
#pragma pack(pop)
/* A page as an enhanced metafile: wParam the 1-based page, lParam low word export flags,
   high word image resolution. */
#define QDM_GETPAGEMETAFILE 1909
#define QDM_PRINTCLIENTRECT 2033
#define QDM_MENUCOMMAND 2042       /* wParam a context-menu command id (1-79), lParam 0 */
#define QDM_GETPOPUPSTATE 1967     /* wParam 0 the context-menu record, 1 the selection pop-up's; lParam 48 bytes */
#define QDN_CONTEXTMENU 1867       /* value: the context bits (low 16); a nonzero answer shows no menu */
#define QDN_SELECTIONPOPUP 1885    /* value: the classification of the point */
#define QDN_GETIMAGEFILENAME 2081  /* owner request, lParam ImageFileNameRequest */
/* Context bits: what lies under the point of a context-menu request. */
#define QDCTX_ONSELECTION 0x1
#define QDCTX_OUTSIDESELECTION 0x2
#define QDCTX_HEADER 0x4
#define QDCTX_NOHEADER 0x8
#define QDCTX_FOOTER 0x10
#define QDCTX_NOFOOTER 0x20
#define QDCTX_HEADERFOOTERZONE 0x40
#define QDCTX_PAGENUMBERFIELD 0x80
#define QDCTX_OBJECT 0x100
#define QDCTX_TABLECELLS 0x200
#define QDCTX_FIELD 0x400
#define QDCTX_PROOFINGMARK 0x800
#define QDCTX_TOC 0x1000
#define QDCTX_TRACKEDCHANGE 0x2000
#define QDCTX_COMMENT 0x4000
#define QDCTX_FORMFIELD 0x8000
#define QDCTX_FOOTNOTE 0x10000
#pragma pack(push, 1)
/* The last context-menu request of the process (48 bytes); QDM_GETPOPUPSTATE gives the point
 * in screen coordinates. */
typedef struct ContextMenuRecord {
  WORD reserved0;
  HWND window;          /* the window of the request */
  INT x;                /* client coordinates */
  INT y;
  INT section;          /* section number at the point (page view) */
  WORD field_id;        /* text field under the point */
  INT proofing_mark;    /* with QDCTX_PROOFINGMARK */
  WORD reserved28;
  WORD toc_id;          /* range fields at the caret */
  WORD change_id;
  WORD comment_id;
  WORD footnote_id;
  DWORD context_bits;
  WORD window_kind;     /* 1 top control window, 2 text frame, 4 header or footer, 8 footnote editor */
  BYTE reserved44[4];
} ContextMenuRecord;
/* The last selection pop-up point (48 bytes). */
typedef struct SelectionPopupRecord {
  WORD reserved0;
  HWND window;
  INT x;
  INT y;
  WORD kind;            /* 1 after a mouse selection, 2 a context-menu request */
  BYTE reserved20[28];
} SelectionPopupRecord;
/* QDN_GETIMAGEFILENAME (102 bytes): the host chooses an image file instead of the dialog. */
typedef struct ImageFileNameRequest {
  WORD size;            /* 102 */
  const WCHAR* filters; /* in: the image filter list */
  WCHAR* file_name;     /* out: a BSTR the host allocates and the control frees */
  INT filter_index;     /* out */
  BYTE reserved[80];
} ImageFileNameRequest;
#pragma pack(pop)
static_assert(sizeof(ContextMenuRecord) == 48 && offsetof(ContextMenuRecord, x) == 10 &&
              offsetof(ContextMenuRecord, section) == 18 && offsetof(ContextMenuRecord, proofing_mark) == 24 &&
              offsetof(ContextMenuRecord, toc_id) == 30 && offsetof(ContextMenuRecord, context_bits) == 38 &&
              offsetof(ContextMenuRecord, window_kind) == 42, "ContextMenuRecord layout");
static_assert(sizeof(SelectionPopupRecord) == 48, "SelectionPopupRecord is 48 bytes");
static_assert(sizeof(ImageFileNameRequest) == 102 && offsetof(ImageFileNameRequest, filter_index) == 18,
              "ImageFileNameRequest layout");
/* Messages the context menus send that belong to later subsystems. */
#define QDM_TABLEATTRDIALOG 1262
#define QDM_INSERTTABLECOLUMN 1273
#define QDM_DELETETABLECELLS 1274
#define QDM_DELETETABLEROWS 1258
#define QDM_MERGETABLECELLS 1283
#define QDM_INSERTTOC 2016
#define QDM_UPDATETOC 2017
#pragma pack(push, 1)
/* lParam of QDM_INSERTTOC; also built from the table of contents dialog. */
typedef struct TocSettings {
  WORD size;         /* 54 */
  WORD first_level;  /* 1 to 10 */
  WORD last_level;   /* 1 to 10 */
  BYTE leader;       /* 0 none, 1 dots, 2 middle dots, 3 hyphens, 4 underscores */
  WORD options;      /* 1 links, 2 page numbers, 4 page numbers at a right tab */
  SHORT entry_flags; /* display bits of the field; 1 from the dialog */
  DWORD color;
  BYTE percent;      /* 60 from the dialog */
  WORD id;           /* out: the new table's id */
  WCHAR* title;      /* BSTR; none or empty: no title line */
  BYTE reserved[28];
} TocSettings;
#pragma pack(pop)
#define QDM_INSERTFOOTNOTE 2339        /* lParam: text or null; (id << 16) | 2 inserted, 1 refused */
#define QDM_GETFOOTNOTENUMBERING 2340  /* (number format << 16) | start number */
#define QDM_SETFOOTNOTENUMBERING 2341  /* lParam: (number format << 16) | start number */
#define QDM_GETFOOTNOTERANGE 2342      /* wParam footnote number; lParam two INT: the reference */
#define QDM_SETFOOTNOTETEXTS 2344      /* wParam (last << 16) | first; lParam a native image */
#define QDM_EDITFOOTNOTE 2345          /* wParam footnote id, 0 closes the editor */
#define QDM_GETFOOTNOTETEXTRANGE 2346  /* wParam footnote number; lParam two INT in the text window */
#define QDM_GETFOOTNOTEEDITINFO 2347   /* lParam 52 bytes or null; the page being edited */
#define QDM_SETWINDOWRECT 2043    /* wParam 0: also SWP_NOREDRAW; lParam: RECT in the parent */
#define QDM_IDENTIFY 2059         /* every editor window answers 100 */
#define QDM_PREVIEWINPUT 2060     /* lParam: PreviewInputRecord; nonzero swallows the input */
#define QDM_HOSTKEYDOWN 2062
#define QDM_HOSTCHAR 2063
#define QDM_HITTEST 2064
#define QDM_GETCARETSTATE 2065
#define QDM_HOSTLBUTTONUP 2066
#define QDM_HOSTLBUTTONDOWN 2067
#define QDM_HOSTMOUSEMOVE 2068
#define QDM_HOSTRBUTTONUP 2069
#define QDM_HOSTRBUTTONDOWN 2070
#define QDM_HOSTFOCUS 2071
#define QDM_HOSTCONTEXTMENU 2072
#define QDM_HOSTSETCAPTURE 2088
#define QDM_HOSTRELEASECAPTURE 2089
#define QDM_HOSTLBUTTONDBLCLK 2125
#define QDM_HOSTRBUTTONDBLCLK 2126
#define QDM_HOSTMOUSEWHEEL 2127
#define QDM_SETFOCUS 2129
#define QDM_KILLFOCUS 2130
#define QDM_SHOWMESSAGE 2073 /* owner message: wParam caption, lParam text */

/* ---- scrolling, view mode and zoom ----
 * Scroll positions and ranges are twips. QDM_HSCROLL and QDM_VSCROLL take the scroll code
 * in the low word of wParam (SB_* or 1024 .. 1033) and its amount or position in the high word. */
#define QDM_GETZOOMFACTOR 1148
#define QDM_SETSCROLLPOS 1173  /* wParam bit 0: horizontal; lParam: the position */
#define QDM_GETSCROLLPOS 1192  /* wParam 1: horizontal; lParam: null or RECT out, the scrollable extent */
#define QDM_GETVIEWMODE 1896
#define QDM_SETVIEWMODE 1897   /* wParam | lParam: the view mode bits */
#define QDM_SETZOOM 2030       /* wParam: percent; lParam low word 1: redraw, high word: fit mode */
#define QDM_GETZOOM 2038
#define QDM_HSCROLL 2050
#define QDM_VSCROLL 2051
#define QDERR_VIEWMODE_AUTOSIZE 0xB980 /* the view mode cannot change while the control sizes itself */
#define QDERR_REFUSED_1172 0xB981
#define QDERR_REFUSED_1183 0xB982

#define QDM_SELFNOTIFY 2052 /* sent to the editor window itself: wParam id, lParam record */

#define QD_IDENTIFY_ANSWER 100

/* ---- errors ----
 * Internal 16-bit codes: class (bits 12-15), area (6-11), number (0-5). QDGetErrorCode
 * answers the public form, QDERR_PUBLIC(code): number, area, extra byte 1, class, one byte
 * each from the lowest. */
#define QDERR_PUBLIC(code) \
  ((DWORD)((code) & 0x3F) | ((DWORD)(((code) >> 6) & 0x3F) << 8) | 0x10000u | ((DWORD)(((code) >> 12) & 0xF) << 24))
#define QDERR_WINDOW_TOO_SMALL 0x0280       /* a rectangle below 3 by 3 pixels */
#define QDERR_CREATE_FAILED 0x3282          /* the window could not be created */
#define QDERR_CREATE_FONT 0x1283            /* interning the default font failed unexpectedly */
#define QDERR_CREATE_NO_DC 0x3284           /* no device context for the new window */
#define QDERR_DESTROY_OBJECT_MISSING 0x3285 /* an object the count promised is not in the list */
#define QDERR_CREATE_BULLET_RECORD 0x1286   /* no memory for the default list record */
#define QDERR_CREATE_DOCUMENT_RECORD 0x1287 /* no memory for the style sheet block */
#define QDERR_DESTROY_OBJECT_FAILED 0x3288  /* destroying an object failed unexpectedly */
#define QDERR_CREATE_COLLECTIONS 0x1289     /* the per-window lists or the default section */
#define QDERR_BAD_SOURCE_WINDOW 0x328A      /* the source is not an editor window with an instance */
#define QDERR_TEXT_RANGE 0x2086             /* an edit whose range does not fit its block */
#define QDERR_UNSUPPORTED_MESSAGE 0xB383    /* a retired message number */

/* ---- notifications ---- */
#define QDN_CARETLEFTOFVIEW 1792
#define QDN_CARETABOVEVIEW 1793
#define QDN_CARETRIGHTOFVIEW 1794
#define QDN_CARETBELOWVIEW 1795
#define QDN_SETFOCUS 1796
#define QDN_KILLFOCUS 1797
#define QDN_ERROR 1798
#define QDN_CONTENTCHANGED 1799
#define QDN_CARETMOVED 1800
#define QDN_WIDTHINCREASED 1801
#define QDN_MOVED 1803
#define QDN_CHARFORMATCHANGED 1804
#define QDN_PARAFORMATCHANGED 1805
#define QDN_ZOOMCHANGED 1807
#define QDN_HEIGHTINCREASED 1808
#define QDN_VIEWNOTVISIBLE 1809
#define QDN_FIELDCREATED 1811
#define QDN_FIELDCLICKED 1812
#define QDN_FIELDDELETED 1813
#define QDN_FIELDTEXTCHANGED 1814
#define QDN_CARETPARAGRAPHCHANGED 1815
#define QDN_HSCROLL 1817
#define QDN_VSCROLL 1818
#define QDN_OVERWRITEMODECHANGED 1819
#define QDN_FIELDENTERED 1821
#define QDN_IMAGECLICKED 1820
#define QDN_OBJECTCLICKED 1822
#define QDN_OBJECTMOVED 1823
#define QDN_OBJECTSIZED 1824
#define QDN_DBLCLK 1825
#define QDN_HEADERFOOTERPOSCHANGED 1827
#define QDN_FIELDLEFT 1828
#define QDN_OBJECTDBLCLK 1829
#define QDN_OBJECTDELETED 1830
#define QDN_OBJECTINSERTED 1831
#define QDN_DIALOGOPENING 1832
#define QDN_QUERYTABLEID 1833
#define QDN_TABLEDELETED 1834
#define QDN_MESSAGEBOX 1835
#define QDN_OPTIONSCHANGED 1836
#define QDN_HEADERFOOTERACTIVATED 1837
#define QDN_HEADERFOOTERDEACTIVATED 1838
#define QDN_HEIGHTDECREASED 1839
#define QDN_CARETSTYLECHANGED 1841
#define QDN_STYLESHEETCHANGED 1842
#define QDN_XMLPARSEERROR 1844
#define QDN_XMLSTRUCTURECHANGED 1845
#define QDN_TABLECREATED 1849
#define QDN_TABLECHANGED 1843    /* value: the table's user id, or its public handle */
#define QDN_AUTOSIZEHEIGHT 1850
#define QDN_AUTOSIZEWIDTH 1851
#define QDN_WIDTHDECREASED 1852
#define QDN_TEXTFRAMEACTIVATED 1853
#define QDN_TEXTFRAMEDEACTIVATED 1854
#define QDN_OBJECTSELECTED 1857
#define QDN_OBJECTDESELECTED 1858
#define QDN_CARETPAGECHANGED 1859
#define QDN_CARETSECTIONCHANGED 1860
#define QDN_VIEWMODECHANGED 1861
#define QDN_CANCOPYCHANGED 1863
#define QDN_CANPASTECHANGED 1864
#define QDN_CANUNDOCHANGED 1865
#define QDN_CANREDOCHANGED 1866
#define QDN_DOCUMENTHEIGHTCHANGED 1868
#define QDN_DOCUMENTWIDTHCHANGED 1869
#define QDN_UPDATEAREA 1870
#define QDN_OBJECTACTIVATED 1871
#define QDN_OBJECTDEACTIVATED 1872
#define QDN_OBJECTRCLICKED 1855
#define QDN_MARKEDRANGEENTERED 1873
#define QDN_MARKEDRANGELEFT 1874
#define QDN_MARKEDRANGECREATED 1875
#define QDN_MARKEDRANGEDELETED 1876
#define QDN_MARKEDRANGECLICKED 1877
#define QDN_MARKEDRANGEDBLCLICKED 1878
#define QDN_HSCROLLBY 1879
#define QDN_VSCROLLBY 1880
#define QDN_OBJECTLAYOUTCHANGED 1881
#define QDN_TEXTFRAMECHANGED 1882
#define QDN_DOCUMENTLOADED 1883
#define QDN_PROTECTIONCHANGED 1886
#define QDN_REGIONENTERED 1887
#define QDN_REGIONLEFT 1888
#define QDN_REGIONCREATED 1889
#define QDN_REGIONDELETED 1890
#define QDN_DOCUMENTCLEARED 1891
#define QDN_QUERYTABLECHANGE 1892
#define QDN_TRACKEDCHANGECREATED 1893
#define QDN_TRACKEDCHANGEDELETED 1894
#define QDN_TRACKEDCHANGECHANGED 1895
#define QDN_TRACKEDCHANGESTATECHANGED 1897
#define QDN_HEADERFOOTERCREATED 1899
#define QDN_HEADERFOOTERDESTROYED 1900
#define QDN_DATEFIELDCHANGED 1901
#define QDN_CHECKBOXCHANGED 1902
#define QDN_DROPDOWNFIELDCHANGED 1903
#define QDN_TEXTFORMFIELDCHANGED 1904
#define QDN_TARGETCREATED 1905
#define QDN_TARGETDELETED 1906
#define QDN_TOCFIELDCREATED 1907
#define QDN_TOCFIELDDELETED 1908
#define QDN_TOCFIELDENTERED 1909
#define QDN_TOCFIELDLEFT 1910
#define QDN_STYLEMODIFIED 1911
#define QDN_NESTEDWINDOWMOVED 1913
#define QDN_COMMENTCREATED 1914
#define QDN_COMMENTDELETED 1915
#define QDN_COMMENTENTERED 1916
#define QDN_COMMENTLEFT 1917
#define QDN_COMMENTSTATECHANGED 1918
#define QDN_COMMENTTEXTCHANGED 1919
#define QDN_FIELDPROPERTIESCHANGED 1920
#define QDN_FOOTNOTECREATED 1921
#define QDN_FOOTNOTEDELETED 1922
#define QDN_FOOTNOTEENTERED 1923
#define QDN_FOOTNOTELEFT 1924
#define QDN_FOOTNOTEEDITSTARTED 1925
#define QDN_FOOTNOTEEDITENDED 1926
#define QDN_FOOTNOTENEXT 1927
#define QDN_FOOTNOTEPREVIOUS 1928

/* ---- paragraph formats and tab stops ----
 * Set messages answer 2 when a paragraph changed, 1 when none did, 0 on an error. Flag words
 * travel as pairs: low 16 bits to set (or set everywhere), high 16 bits to clear. */
#define QDM_GETPARAALIGNMENT 1127  /* 1 left, 2 right, 3 centred, 4 justified, 5 mixed */
#define QDM_GETTABS 1133           /* wParam 0 pixels, else twips; lParam 14 x {BYTE type, SHORT pos} */
#define QDM_GETLINESPACING 1138    /* twips << 16 | percent; 0 mixed */
#define QDM_GETINDENTS 1144        /* lParam 5 INT; answers text width | height << 16 */
#define QDM_GETPARAFRAME 1153      /* lParam DWORD width | distance << 16; answers the frame pair */
#define QDM_SETPARAALIGNMENT 1155  /* wParam 1 left, 2 right, 3 centred, 4 justified */
#define QDM_SETTABS 1159           /* wParam as QDM_GETTABS; lParam 14 x {BYTE type, SHORT pos} */
#define QDM_SETLINESPACING 1161    /* wParam value; lParam 0 percent, else twips */
#define QDM_SETINDENTS 1163        /* lParam 5 INT: left, right, first line, before, after */
#define QDM_SETPARAFRAME 1171      /* wParam pair; lParam width (0 keeps) | distance << 16 (0xFFFF keeps) */
#define QDM_PARAGRAPHDIALOG 1182   /* wParam low first page (255 the last shown), high 1 hosted */
#define QDM_GETPARAFLAGS 1207
#define QDM_SETPARAFLAGS 1208
#define QDM_TABSDIALOG 1307        /* wParam high 1 hosted */
#define QDM_GETTABPOSITIONS 1318   /* lParam 14 INT */
#define QDM_GETTABTYPES 1319       /* lParam 14 INT */
#define QDM_SETTABPOSITIONS 1320   /* lParam 14 INT twips */
#define QDM_SETTABTYPES 1321       /* lParam 14 INT */
#define QDM_SETPARAFORMAT 1332     /* lParam the 128-byte paragraph attribute record */
#define QDM_SETLEFTINDENT 1952     /* wParam 0 to the next stop, 1 to the previous */
#define QDM_SETPARADIRECTION 1968  /* wParam pair, 0x100 right-to-left */
#define QDM_GETPARACOLORS 1984     /* lParam 2 DWORD: background, frame line */
#define QDM_SETPARACOLORS 1985     /* lParam 2 DWORD: background, frame line (0x80000000 keeps) */
#define QDM_GETTABSTOPS 2012       /* lParam the 56-byte tab set */
#define QDM_SETTABSTOPS 2013       /* wParam 0 pixels, else twips; lParam the 56-byte tab set */
#define QDM_GETSTRUCTURELEVEL 2014 /* -1 mixed */
#define QDM_SETSTRUCTURELEVEL 2015 /* wParam 0 body text, 1..10; -1 keeps */

/* ---- the formatting device: display (1), default printer (2) or a named printer (3) ---- */
#define QDM_DEFAULTPRINTERCHANGED 1176 /* lParam: passed on to font validation */
#define QDM_GETFORMATTINGDEVICE 1631   /* wParam: buffer size in characters; lParam: buffer or null */
#define QDM_SETFORMATTINGDEVICE 1643   /* wParam: kind 1, 2 or 3; lParam: printer name for 3 */
#define QDERR_PRINTER_UNAVAILABLE 0x0508    /* no information context for the printer name */
#define QDERR_DEVICE_NAME_NOT_STORED 0x1509 /* the printer name cannot be added to the atom table */
/* The device new editor windows start with: 1 display, 2 default printer, 3 the printer
 * named. 1 on success; 0 with the default unchanged for any other kind or 3 without a name.
 * Windows that exist keep their device. */
QD_EXPORT int QDSetDefaultFormattingDevice(int kind, LPCWSTR printer_name);

/* ---- sections and pages: lo/hi name the words of wParam; a selector is 0 every section,
 * 0xFFFF the sections of the selection, n section n ---- */
#define QDM_GETPAGEMARGINS 1201     /* lo selector; lParam RECT; 2 in page view, else 1 */
#define QDM_SETPAGEMARGINS 1202     /* hi selector, lo 2 lays out at once; lParam RECT (-1 keeps) */
#define QDM_INSERTSECTIONBREAK 1890 /* wParam 0x100 same page, 0x200 new page; lParam position, -1 caret */
#define QDM_PAGESETUPDIALOG 1891    /* lo first page (255 last shown), hi 1 hosted; lParam selector */
#define QDM_GETPAGESIZE 1892        /* lo selector; lParam 2 x INT width, height */
#define QDM_SETPAGESIZE 1893        /* lo selector; lParam 2 x INT (0 or less keeps) */
#define QDM_SETSECTIONFORMAT 1894   /* lo selector; lParam QDSECTIONFORMAT and its column values */
#define QDM_GETPAGETOP 1895
#define QDM_GETSECTIONCOUNT 1901
#define QDM_GETCURRENTSECTION 1902
#define QDM_GETSECTIONRANGE 1903    /* lo section; lParam 2 x INT */
#define QDM_GETSECTIONFLAGS 1904    /* lo selector */
#define QDM_SETSECTIONFLAGS 1905    /* lo selector; lParam flags */
#define QDM_GETPAGEINFO 1906
#define QDM_GETSECTIONCOLUMNS 1921  /* lo n (0 the count only), hi selector; lParam 2n - 1 INTs */
#define QDM_SETSECTIONCOLUMNS 1922  /* lo n, hi selector; lParam 2n - 1 INTs */
#define QDM_SETEQUALCOLUMNS 1923    /* lo n, hi selector; lParam gap */
#define QDM_GETCOLUMNLINE 1926      /* lo selector; lParam 2 x INT width, colour */
#define QDM_SETCOLUMNLINE 1927      /* lo selector; lParam 2 x INT (0xFFFF / 0x80000000 keep) */
#define QDM_GETPAGEBORDERS 1953     /* lo selector; lParam QDPAGEBORDERS */
#define QDM_SETPAGEBORDERS 1954
#define QDM_GETPAPERSIZES 1987      /* a GMEM_FIXED block of 136-byte entries; the caller frees it */
#define QDSECTION_SAMEPAGE 0x100
#define QDSECTION_NEWPAGE 0x200
#define QDSECTION_LANDSCAPE 0x40000000
#define QDSECTION_PORTRAIT 0x80000000
#define QDERR_SECTION_TEXT_TOO_NARROW 0xAE0D
#define QDERR_SECTION_TEXT_TOO_LOW 0xAE0E
#define QDERR_HEADER_DISTANCE_TOO_LARGE 0xAE0F
#define QDERR_COLUMNS_TOO_NARROW 0xAE16
#define QDERR_COLUMNS_TOO_WIDE 0xAE17
#define QDERR_COLUMN_COUNT_MISMATCH 0x1E18
#define QDERR_BAD_COLUMN 0x3E15
#pragma pack(push, 1)
typedef struct QDPAGEBORDERS {
  WORD size; /* 44 */
  SHORT widths[4];    /* left, top, right, bottom; -1 keeps */
  SHORT distances[4]; /* -1 keeps */
  DWORD colors[4];    /* 0x80000000 keeps */
  DWORD flags;        /* low 16 bits set, high 16 bits clear */
  DWORD reserved;
  WORD reserved2;
} QDPAGEBORDERS;
#pragma pack(pop)

/* ---- bullets and numbered lists ---- */
#define QDM_LISTDIALOG 1306         /* wParam high word 1 = hosted */
#define QDM_GETLISTFORMAT 1656      /* lParam: 26-byte list format record or null; answers the list kinds */
#define QDM_SETLISTFORMAT 1657      /* wParam: list kind 1, 2, 4, 8; lParam: 26-byte record or 0 = default */
#define QDM_GETLISTATTRIBUTES 1910  /* lParam: 166-byte list attribute record; answers the list kinds */
#define QDM_SETLISTATTRIBUTES 1911  /* wParam: list kind; lParam: 166-byte record or 0 = default */
#define QDM_GETLISTNUMBER 1916      /* wParam: 1-based paragraph; answers its list number */
#define QDM_GETLISTNUMBERTEXT 1917  /* wParam: 1-based paragraph; answers a BSTR the host frees, or null */
#define QDERR_LIST_CHANGE_RECORD 0x1481 /* the list change record or its text area failed */
#define QDERR_LIST_RENUMBER_FORMAT 0xA440 /* renumbering met a missing paragraph format */
#define QDERR_LIST_PROPAGATE_FORMAT 0xA442 /* propagation met a missing paragraph format */
#define QDERR_LIST_LEVELS_FORMAT 0x3444 /* the level records met a missing paragraph format */

/* ---- tables ----
 * A table id is a public handle (0x8000 to 0xFFFE) or a user id (10 to 32767); a table
 * answer is user id << 16 | public handle. Rows count over all parts of a table. */
#define QDM_INSERTTABLE 1254       /* wParam 0 lParam rows | columns << 16, 2 and 3 QDINSERTTABLEPARAMS; 0x100 notify */
#define QDM_GETTABLECOLUMNS 1255   /* a movable block: n, caret column, n x {left, right, text left, text right} */
#define QDM_SETTABLECOLUMNS 1256   /* wParam n; lParam n x {left, right, text left, text right} INT */
#define QDM_INSERTTABLEROWS 1257   /* wParam 2 below the caret's row, else above; lParam rows */
#define QDM_CANEDITTABLE 1259      /* wParam query 1 to 9 */
#define QDM_GETTABLEATTR 1260      /* lParam QDTABLEATTRIBUTES */
#define QDM_SETTABLEATTR 1261      /* lParam QDTABLEATTRIBUTES */
#define QDM_SETTABLEID 1263        /* wParam table id; lParam user id 10 to 32767 */
#define QDM_GETTABLESIZE 1266      /* wParam table id; lParam DWORD out: rows | columns << 16 */
#define QDM_GETTABLEATCARET 1267   /* wParam answer kind; lParam two WORD out: row, column */
#define QDM_GETCELLFORMAT 1268     /* wParam table id; lParam QDCELLFORMATPARAMS */
#define QDM_SETCELLFORMAT 1269     /* wParam table id; lParam QDCELLFORMATPARAMS */
#define QDM_GETNEXTTABLE 1270      /* wParam 0 or the previous public handle; lParam 0 or the enclosing one */
#define QDM_GETCELLRANGE 1271      /* wParam table id; lParam four INT: row, column, first and last out */
#define QDM_GETSELECTEDCELL 1275   /* wParam answer kind 0 to 3; lParam null or two INT out: row, column */
#define QDM_GETTABLEUSERID 1276    /* wParam public handle */
#define QDM_SPLITTABLE 1277        /* wParam 1 before the caret's row, else after it */
#define QDM_GETLINETABLEINFO 1272  /* wParam 0-based document line; lParam QDLINETABLEINFO */
#define QDM_GETTABLEROWPOSITIONS 1280 /* wParam page column or 0: a movable block of row tops */
#define QDM_GETTABLEBORDERS 1281   /* lParam DWORD out: the frame-line bits */
#define QDM_SETTABLEBORDERS 1282   /* lParam the frame-line bits */
#define QDM_APPLYTABLEATTRBLOCK 1369 /* wParam a cell attribute block; lParam its record */
#define QDM_GETFORMULAFUNCTIONS 1997 /* the formula module's list, freed by the caller */
#define QDM_GETNUMBERFORMATS 1998
#define QDM_GETTABLELEVEL 1278     /* wParam table id: 1 top level */
#define QDM_GETOUTERTABLE 1279     /* wParam table id; lParam 1 the enclosing table, 0 the outermost */
#define QDM_GETCELLTEXT 1646       /* wParam table id; lParam row | column << 16: a GMEM_FIXED text */
#define QDM_SETCELLTEXT 1647       /* wParam table id; lParam QDCELLTEXT */
#define QDM_SELECTTABLECELLS 1957  /* wParam table id; lParam four INT: row, column, last row, last column */
#define QDM_INSERTTABLEDIALOG 1965 /* wParam high word 1 hosted */
#define QDM_GETTABLENAME 2354      /* wParam table id: a BSTR the caller frees, or null */
#define QDM_SETTABLENAME 2355      /* wParam table id; lParam name or null */
#define QDERR_TABLE_ID_TOO_SMALL 0xAC84
#define QDERR_NO_SUCH_TABLE 0xAC89
#define QDERR_CELLRANGE_NO_TABLE 0xAC8C
#define QDERR_CELLRANGE_NO_CELL 0xAC8D
#define QDERR_CELLTEXT_NO_CELL 0xAC8F
#define QDERR_SETCELLTEXT_NO_TABLE 0xAC90
#define QDERR_SETCELLTEXT_NO_CELL 0xAC91
#define QDERR_CELLFORMAT_NO_TABLE 0xAC92
#define QDERR_SETCELLFORMAT_NO_TABLE 0xAC93
#define QDERR_TABLE_TOO_LARGE 0xAC94
#define QDERR_BAD_CELLFORMAT_SIZE 0xAC97
#define QDERR_BAD_CELLFORMAT_SIZE_SET 0xAC98
#define QDERR_CANNOT_SELECT_TABLE 0xAC9A
#define QDERR_CANNOT_SELECT_CELL 0xAC9B
#define QDERR_CELL_ARRAY_LOCK 0x2C41
#define QDERR_CELL_DATA_MISSING 0x3C42
#define QDERR_CELL_ARRAY_GROW 0x1C40 /* the cell array cannot grow */
#define QDERR_TABLE_TEXT_NOMEM 0x1C80 /* no memory for the text of a new table */
#define QDERR_TABLE_STORE_FULL 0x1C81 /* every store handle up to 32767 is taken */
#pragma pack(push, 1)
/* The cell format record of QDM_GETCELLFORMAT and QDM_SETCELLFORMAT: the short form ends at
 * reserved (42 bytes), the long form at reserved3 (136 bytes). */
typedef struct QDCELLFORMATPARAMS {
  SHORT size;                /* 42 or 136 */
  WORD row;                  /* 1-based over all parts; 0 every row */
  WORD column;               /* 1-based; 0 every column */
  INT x;                     /* relative to the enclosing cell's text area; -1 mixed or unchanged */
  INT width;                 /* of the cell's own column; -1 */
  SHORT borders[4];          /* left, top, right, bottom; -1 */
  SHORT margins[4];          /* left, top, right, bottom; -1 */
  DWORD background;          /* 0x80000000 mixed or unchanged */
  BYTE vertical_alignment;   /* 0 top, 1 centred, 2 bottom; 255 */
  BYTE row_options;          /* 1 may break, 2 may not, 4 no header, 8 header row */
  SHORT minimum_height;      /* -1 unchanged */
  DWORD reserved;
  DWORD reserved_long;
  DWORD border_colors[4];    /* 0x80000000 each */
  BYTE reserved2[32];
  SHORT string_flags;        /* 1 cell string, 2 formula, 4 number format */
  WCHAR* cell_string;        /* BSTR; null unchanged, empty none */
  WCHAR* formula;            /* BSTR */
  WCHAR* number_format;      /* BSTR */
  BYTE value_type;           /* 0 text, 1 number; 255 */
  WORD formula_error;        /* out: 1-based position of the error */
  WORD number_format_error;  /* out */
  BYTE reserved3[11];
} QDCELLFORMATPARAMS;
/* QDM_INSERTTABLE modes 2 and 3. */
typedef struct QDINSERTTABLEPARAMS {
  WORD tag;                   /* not read; undo records hold 3405 */
  INT position;               /* document position; -1 the caret */
  WORD rows;
  WORD columns;
  BYTE cell_description[51];  /* mode 3: INT x, INT width, WORD merge flags, BYTE value type, 40-byte cell format */
  const WCHAR* name;          /* mode 3: the table's name or null */
} QDINSERTTABLEPARAMS;
/* QDM_SETCELLTEXT. */
typedef struct QDCELLTEXT {
  WORD row;
  WORD column;
  const WCHAR* text;
} QDCELLTEXT;
#pragma pack(pop)

/* ---- settings, queries, the frame and hosted mode ---- */
#define QDM_GETCARETSIZE 1124          /* caret height << 16 | width, pixels */
#define QDM_GETCARETPOS 1125           /* the caret point in screen pixels, y << 16 | x */
#define QDM_GETCARETLOCATION 1129      /* wParam count; lParam null or INT array out */
#define QDM_GETSTYLEOPTIONS 1130       /* each option bit, or its partner bit when clear */
#define QDM_GETBOUNDS 1131             /* lParam RECT out */
#define QDM_GETTEXTEXTENT 1134
#define QDM_GETMAXLENGTH 1135          /* (word break length - 1) << 16 | maximum length */
#define QDM_GETDOCUMENTLENGTH 1136
#define QDM_GETBASELINE 1137
#define QDM_GETLINECOUNT 1139
#define QDM_GETLINESTART 1140          /* wParam 0-based line, or 0 with the line in lParam */
#define QDM_LINEFROMCHAR 1141          /* lParam position; the 1-based line */
#define QDM_LINEFROMPOINT 1142
#define QDM_GETESCAPEMENT 1146
#define QDM_GETLINERECT 1149
#define QDM_GETTEXTCOLORS 1150
#define QDM_GETBEHAVIOROPTIONS 1151    /* lParam null or DWORD out: the second word */
#define QDM_GETBACKCOLOR 1152          /* lParam COLORREF out; 1 automatic, 2 set */
#define QDM_SETESCAPEMENT 1165
#define QDM_SETHYPHENATION 1167        /* wParam on; lParam the hyphenation callback */
#define QDM_SETBACKCOLOR 1170          /* wParam nonzero automatic; lParam COLORREF */
#define QDM_SETMAXLENGTH 1180
#define QDM_SETWORDBREAKLENGTH 1181    /* wParam length (0 is 1); lParam nonzero redraw */
#define QDM_TESTLINEEDGES 1184
#define QDM_GETLINEBASELINE 1188
#define QDM_GETCHARRECT 1194
#define QDM_GETTEXTWIDTH 1197
#define QDM_GETTEXTHEIGHT 1198
#define QDM_GETTEXTA 1205              /* wParam buffer bytes; lParam 8-bit buffer */
#define QDM_GETTEXTLENGTHA 1206
#define QDM_SETCARETWIDTH 1212         /* wParam 0 normal, 1 in fields; lParam width */
#define QDM_SETCARETLOCATION 1213      /* lParam three INT {page, line, column} */
#define QDM_CHARFROMPOINT 1215
#define QDM_CREATEHELPERCONTROL 1299   /* wParam 1 filter helper, 0 measuring helper: the window */
#define QDM_LOADHELPERCONTROL 1300     /* wParam native image; lParam size record (INT width at 8, height at 12) */
#define QDM_SETAUTOSIZE 1301           /* lParam four INT limits */
#define QDM_GETCARETWIDTH 1312
#define QDM_LOADCURSOR 1322
#define QDM_SUPPRESSNOTIFICATIONS 1323 /* wParam nonzero: notifications off */
#define QDM_FRAMEINSERTIMAGE 1633
#define QDM_GETFONTNAMES 1635
#define QDM_GETRAWTEXT 1648            /* wParam buffer characters (required); lParam buffer */
#define QDM_GETMESSAGETEXT 1650        /* wParam string id; lParam 255-character buffer */
#define QDM_SETRESOURCELANGUAGE 1652
#define QDM_GETFRAME 1876              /* lParam null or RECT out: the view margins */
#define QDM_SETFRAME 1877              /* wParam border width (<0 keeps); lParam 4 INT (-1 keeps) */
#define QDM_ISEDITCHILD 1885
#define QDM_PAGEFROMLINE 1907
#define QDM_GETCONTENTEXTENT 1908
#define QDM_GETPARAGRAPHCOUNT 1912
#define QDM_PARAGRAPHFROMPOINT 1913
#define QDM_PARAGRAPHFROMCHAR 1914
#define QDM_GETPARAGRAPHRANGE 1915     /* lParam four INT out */
#define QDM_GETFONTOPTIONS 1924
#define QDM_SETFONTOPTIONS 1925
#define QDM_GETVIEWCOLORS 1934         /* wParam INT count; lParam INT array out */
#define QDM_SETVIEWCOLORS 1935
#define QDM_SETEXTRAOPTIONS 1943
#define QDM_GETCARETRECT 1950
#define QDM_GETEDITAREA 1951           /* lParam EditAreaRecord */
#define QDM_SELECTTEMPORARY 1955
#define QDM_RESTORESELECTION 1956
#define QDM_SETCONTROLCHARS 1966
#define QDM_GETTEXTLANGUAGE 1969
#define QDM_SCROLLCARETINTOVIEW 1971
#define QDM_GETCHARAT 1973
#define QDM_COLORDIALOG 1986
#define QDM_PAGEFROMCHAR 1988
#define QDM_GETWORDBOUNDS 1989         /* lParam three INT: position (-1 caret), start, end */
#define QDM_CONVERTPOINTS 1990
#define QDM_GETEDITPERMISSIONS 1991
#define QDM_SETALLOWEDOPERATIONS 1992
#define QDM_SETUSERNAMES 1994
#define QDM_GETCHAREFFECTS 2018
#define QDM_CHANGECASE 2021            /* 1 upper, 2 lower, 3 words, 4 sentences, 5 toggle */
#define QDM_GETRESOURCELANGUAGE 2034
#define QDM_GETUPDATERECT 2137
#define QDM_GETRESOLUTION 2138
#define QDM_SETRESOLUTION 2139
#define QDM_GETDIALOGUNIT 2140
#define QDM_SETDIALOGUNIT 2141
#define QDM_GETUPDATERECTEX 2142
#define QDM_GETVIEWSVG 2143
#define QDM_GETBORDERCOLOR 2325
#define QDM_SETBORDERCOLOR 2326
#define QDM_GETVIEWMETAFILE 2333
#define QDM_GETPAGESVG 2337
#define QDM_GETVIEWSVGEX 2338
#define QDM_SHOWSELECTION 2348
#define QDM_SETOWNERCALLBACK 2349
#define QDERR_TEXT_DOES_NOT_FIT_PAGE 0x0380 /* WM_SIZE: the text no longer fits the fixed page */
#define QDERR_WINDOW_RECT_OVERFLOW 0x0381   /* WM_SIZE: the scaled window rectangle overflows */
#define QDERR_CARET_PAGE_EMPTY 0xA241       /* QDM_SETCARETLOCATION: the page has no line */
#define QDERR_CARET_LINE_MISSING 0xA242     /* QDM_SETCARETLOCATION: no such line */
#define QDERR_CARET_COLUMN_OUTSIDE 0xA243   /* QDM_SETCARETLOCATION: the column is past the line */
#define QDERR_METAFILE_FLAGS 0xA246         /* QDM_GETVIEWMETAFILE with flag 0x20 or 0x40 */
#define QDERR_RESET_OBJECT_MISSING 0x3AC1   /* the object count promised an object that is missing */
#define QDERR_RESET_NO_FONT 0x3E50          /* the font table is empty */
#define QDERR_RESET_FAILED 0x1E10           /* the reset failed unexpectedly */

#pragma pack(push, 1)
/* QDM_GETCARETSTATE: every field 32-bit, caret point and size in client pixels. */
typedef struct CaretStateRecord {
  WORD host_field; /* left as the host set it */
  INT caret_x;
  INT caret_y;
  INT focused;
  INT caret_visible;
  INT caret_width;
  INT caret_height;
  INT style_0x100;
} CaretStateRecord;
/* QDM_GETEDITAREA: bytes 10 to 23 are cleared first. */
typedef struct EditAreaRecord {
  WORD unused;
  INT x; /* client pixels; -1 in x or y asks for the area of the caret */
  INT y;
  SHORT object_id;
  SHORT header_footer_kind;
  SHORT section_number;
  POINT point;
} EditAreaRecord;
#pragma pack(pop)

/* ---- character formats ---- */
#define QDM_GETFONTATTRIBUTES 1126 /* the selection's attribute word, read form */
#define QDM_SETFONTATTRIBUTES 1154 /* wParam: attribute request; lParam: null or two INT extents out */
#define QDM_SETBASELINE 1160       /* wParam 2 normal, 8 lowered, else raised; lParam twips (at most 960) */
#define QDM_SETCHARCOLORS 1168     /* wParam 0: lParam the text colour; else colour bits, lParam two DWORD */
#define QDM_STEPFONTSIZE 1177      /* wParam 1 larger, 0 smaller; lParam: null or extents out */
#define QDM_FONTDIALOG 1178        /* wParam low word start page (255 last), high word 1 hosted */
#define QDM_GETFONTNAME 1632       /* wParam 0 points, else twips; lParam: null or 32 WCHAR for the face */
#define QDM_SETFONTNAME 1644       /* wParam: 0x8000|twips or points; lParam: face or null */
#define QDM_SETTEXTLANGUAGE 1970   /* wParam low word language (0xFFFF dialog), high word 1 hosted */
#define QDM_SETCHAREFFECTS 2019    /* wParam effect request; lParam spacing low, scaling high */
#define QDM_SETCHARFORMAT 2020     /* lParam: CharFormatRecord of 108 bytes */
#define QDERR_GETFONTATTRIBUTES_FAILED 0x31C7
#define QDERR_SETFONTATTRIBUTES_FAILED 0x31C2
#define QDERR_STEPFONTSIZE_FAILED 0x31C0
#define QDERR_SETFONTNAME_FAILED 0x11C1
#define QDERR_SETCHARFORMAT_FONT_FAILED 0x11CA
#define QDERR_SETCHARFORMAT_ATTRIBUTES_FAILED 0x31CB
#define QDERR_VALIDATEFONTS_FAILED 0x31CC
#define QDERR_SETCHARFORMAT_BAD_RECORD 0x31CD /* the record's size field is not 108 */

/* The style sheet. */
#define QDM_STYLESDIALOG 1308         /* wParam high 0 modal, 1 hosted; 2 and 3 close a hosted one */
#define QDM_GETSTYLECOUNT 1315        /* wParam kind bits: 1 character, 2 paragraph, 4 third kind */
#define QDM_RESTORESTYLES 1357        /* wParam record count; lParam style operation records */
#define QDM_REAPPLYSTYLES 1362
#define QDM_UPDATESTYLEREFERENCES 1363
#define QDM_GETSTYLENAMES 1658        /* wParam name options; answer a fixed global block */
#define QDM_GETCURRENTSTYLENAME 1659  /* wParam capacity in characters; lParam buffer */
#define QDM_APPLYSTYLE 1660           /* wParam 0 by name, 1 the paragraph root, 2 the character root */
#define QDM_GETSTYLE 1661             /* wParam name; lParam StyleDescription */
#define QDM_MODIFYSTYLE 1662          /* wParam name; lParam StyleDescription */
#define QDM_STYLEEXISTS 1663          /* lParam name */
#define QDM_DELETESTYLE 1666          /* lParam name */
#define QDM_CREATESTYLE 1667          /* wParam parent name, empty the paragraph root */
#define QDM_GETPARASTYLENAME 1918     /* wParam paragraph number; answer a BSTR */
#define QDM_APPLYPARASTYLE 1919       /* wParam paragraph number, 0 the selection; lParam name */
#define QDERR_STYLE_NOT_FOUND 0xA541
#define QDERR_STYLE_BAD_RECORD 0xA542
#define QDERR_STYLE_BAD_DESCRIPTION 0xA544
#define QDERR_STYLE_XML_MODE 0xA547
#define QDERR_STYLE_NO_NAME 0xA548
#define QDERR_PARASTYLE_NOT_FOUND 0xA549
#define QDERR_NOT_A_PARASTYLE 0xA54A
#define QDERR_STYLE_FONT_FAILED 0x1543
#define QDERR_STYLE_GET_FONT_FAILED 0x1545
#define QDERR_APPLYSTYLE_FAULT 0x3300

/* ---- XML editing: a document that mirrors an XML DOM document, elements as styles ----
 * QDM_LOAD with format 12 and document settings binds the window to a DOM document. */
#define QDM_XMLGETPARSEERROR 1824   /* lParam 32-byte QDXMLPARSEERROR; 1 when one was stored */
#define QDM_XMLINSERTELEMENT 1826   /* wParam lines separated by 10 or null; lParam QDXMLELEMENTREQUEST */
#define QDM_XMLREMOVEELEMENT 1828   /* lParam QDXMLELEMENTREQUEST; 2 done, 1 refused, 0 failed */
#define QDM_XMLGETELEMENTTEXT 1830  /* lParam QDXMLELEMENTREQUEST; answer a BSTR the host frees */
#define QDM_XMLSETELEMENTTEXT 1832  /* wParam one line per text node; lParam QDXMLELEMENTREQUEST */
#define QDM_XMLGETELEMENTNAMES 1834 /* wParam kind bits 1, 2, 4, 0x100, 0x200; answer a movable block */
#define QDM_XMLSELECTELEMENT 1836   /* lParam QDXMLELEMENTREQUEST */
#define QDM_XMLGETELEMENTCOUNT 1838 /* lParam QDXMLELEMENTREQUEST (name, parent name, parent number) */
#define QDM_XMLGETELEMENTINDEX 1840 /* lParam QDXMLELEMENTREQUEST; the number among all of its name */
#define QDM_XMLFINDELEMENT 1842     /* lParam element name; the number of that name at the caret */
#define QDM_XMLISACTIVE 1843        /* 1 while XML editing is active, else 2 */
#define QDM_XMLCLOSE 1844           /* wParam 2 closes the binding */
#define QDERR_XML_UNKNOWN_ELEMENT 0xA881
#define QDERR_XML_NO_DOCUMENT 0xA883
#define QDERR_XML_MODE_REFUSED 0xB880
#define QDERR_XML_ALREADY_OPEN 0xA940
#define QDERR_XML_NOT_OPEN 0xA943

#pragma pack(push, 1)
typedef struct QDXMLELEMENTREQUEST {
  WORD size;           /* 32 */
  SHORT placement;     /* insertion: 1 before the reference element, 2 after it */
  DWORD number;        /* 1-based among the elements of its name (or the parent's children); 0 at the caret */
  LPCWSTR name;        /* element name */
  LPCWSTR parent_name; /* or null */
  DWORD parent_number; /* 1-based among the elements of the parent's name; 0 at the caret */
  DWORD flags;         /* 1 no placeholder text, 2 caret at the new element's start */
} QDXMLELEMENTREQUEST;

typedef struct QDXMLPARSEERROR {
  INT file_position;
  INT line;
  INT line_position;
  INT code;   /* 0: none stored */
  WCHAR* reason; /* BSTRs: the host frees both */
  WCHAR* url;
} QDXMLPARSEERROR;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(QDXMLELEMENTREQUEST) == 32 && offsetof(QDXMLELEMENTREQUEST, number) == 4 &&
                  offsetof(QDXMLELEMENTREQUEST, name) == 8 && offsetof(QDXMLELEMENTREQUEST, parent_name) == 16 &&
                  offsetof(QDXMLELEMENTREQUEST, parent_number) == 24 && offsetof(QDXMLELEMENTREQUEST, flags) == 28,
              "QDXMLELEMENTREQUEST layout");
static_assert(sizeof(QDXMLPARSEERROR) == 32 && offsetof(QDXMLPARSEERROR, code) == 12 &&
                  offsetof(QDXMLPARSEERROR, reason) == 16 && offsetof(QDXMLPARSEERROR, url) == 24,
              "QDXMLPARSEERROR layout");
#endif

/* ---- printing and drawing into a host's device context ----
 * Page flags (QDPAGERENDERREQUEST.flags, QDPRINTREQUEST.flags, QDDRAWREQUEST.flags). */
#define QDM_PRINTPAGE 1195          /* wParam DC; lParam QDPAGERENDERREQUEST; 1 rendered, 0 error */
#define QDM_GETPAGECOUNT 1196
#define QDM_GETPRINTERDC 1209       /* a new DC for the formatting device's printer; null for the display */
#define QDM_DELETEPRINTERDC 1210    /* wParam DC */
#define QDM_GETPAGEATTRIBUTES 1898  /* wParam page; 0x40000000 landscape */
#define QDM_BEGINPAGELAYOUT 1899    /* lParam QDPAGELAYOUTSTATE */
#define QDM_ENDPAGELAYOUT 1900      /* lParam QDPAGELAYOUTSTATE */
#define QDM_PRINT 1944              /* lParam QDPRINTREQUEST; 1 success (a cancelled dialog too), 0 error */
#define QDM_DRAWTODC 2028           /* wParam DC; lParam QDDRAWREQUEST or null */
#define QDPAGE_COLOUR 0x2
#define QDPAGE_NO_PHYSICAL_OFFSETS 0x10
#define QDPAGE_FILL_BACKGROUND 0x20
#define QDPAGE_NO_HEADERS_FOOTERS 0x40
#define QDPAGE_NO_BODY 0x80
#define QDPAGE_AS_ON_SCREEN 0x100
#define QDDRAW_ZOOM_VALID 0x4
#define QDDRAW_DEVICE_UNITS 0x8
#define QDDRAW_PLACE_OBJECTS 0x200
#define QDERR_PRINT_PAGE_START 0x3849     /* StartPage failed */
#define QDERR_PRINT_PAGE_RANGE 0xA84A     /* page 0 or beyond the page count */
#define QDERR_PRINT_RENDER 0xA84B         /* rendering a page failed */
#define QDERR_PRINT_PAGE_END 0xA84C       /* EndPage failed */
#define QDERR_PRINT_HEADER_FOOTER 0xA846  /* printing a header or footer failed unexpectedly */
#define QDERR_PRINT_START_DOC 0xA84D      /* the spooler refused the job (StartDocW failed) */
#define QDERR_PRINT_NO_DEVICE 0xA84E      /* no device context for the printer */
#define QDERR_PRINT_DIALOG 0xA84F         /* the print dialog failed (not a cancel) */
#define QDERR_DRAWTODC_VIEW_MODE 0xB841   /* QDM_DRAWTODC in a view mode that cannot draw */
#define QDERR_OLD_METAFILE_DC 0xB842      /* an old-style metafile DC */

#pragma pack(push, 1)
typedef struct QDPRINTREQUEST {
  WORD reserved;
  LPCWSTR document_name; /* the spooler's job name */
  INT show_dialog;
  INT keep_settings;     /* with the dialog: start from the last dialog's printer settings */
  INT first_page;        /* without the dialog: first page 0 prints nothing */
  INT last_page;
  INT copies;
  INT collate;
  LPCWSTR device;        /* "printer, driver, port"; null or empty: the default printer */
  WORD zoom;
  WORD flags;            /* page flags for every page */
  HGLOBAL devmode;       /* a DEVMODEW, or null */
} QDPRINTREQUEST;

typedef struct QDPAGERENDERREQUEST {
  WORD size;  /* 40 */
  WORD page;  /* 1-based */
  WORD zoom;  /* 10 or less prints at 10, 400 or more at 400 */
  BYTE zero[32];
  WORD flags;
} QDPAGERENDERREQUEST;

typedef struct QDPAGELAYOUTSTATE {
  WORD size;  /* 16; 8 or less leaves out the scroll positions */
  DWORD style_bits;
  WORD view_mode;
  INT scroll_x;
  INT scroll_y;
} QDPAGELAYOUTSTATE;

typedef struct QDDRAWREQUEST {
  RECT target;  /* device units with QDDRAW_DEVICE_UNITS, else millimetres (top: document start) */
  RECT second;  /* only its top is read: equal to target.top starts 1 mm lower */
  WORD flags;
  WORD zoom;
  WORD transparency;  /* 0 opaque .. 255 or more no background */
} QDDRAWREQUEST;

/* The answer the headless print dialog gives (QDSetPrintDialogAnswer). result is what the
 * dialog call returns (an error HRESULT: the dialog failed); action 0 cancel, 1 print,
 * 2 apply; flags as the dialog returns them (PD_COLLATE 0x10, PD_CURRENTPAGE 0x400000,
 * PD_PAGENUMS 0x2); range_count 0 prints every page; device null: the default printer. */
typedef struct QDPRINTDIALOGANSWER {
  HRESULT result;
  DWORD action;
  DWORD flags;
  DWORD copies;
  DWORD range_count;
  DWORD ranges[10][2];
  LPCWSTR device;
} QDPRINTDIALOGANSWER;
#pragma pack(pop)

/* Scripts the answer of the (headless) print dialog for the whole process; null goes back to
 * the default answer: print every page once on the default printer. */
QD_EXPORT void QDSetPrintDialogAnswer(const QDPRINTDIALOGANSWER* answer);

#ifdef __cplusplus
static_assert(sizeof(QDPRINTREQUEST) == 54 && offsetof(QDPRINTREQUEST, show_dialog) == 10 &&
                  offsetof(QDPRINTREQUEST, device) == 34 && offsetof(QDPRINTREQUEST, zoom) == 42 &&
                  offsetof(QDPRINTREQUEST, devmode) == 46,
              "QDPRINTREQUEST layout");
static_assert(sizeof(QDPAGERENDERREQUEST) == 40 && offsetof(QDPAGERENDERREQUEST, flags) == 38,
              "QDPAGERENDERREQUEST layout");
static_assert(sizeof(QDPAGELAYOUTSTATE) == 16 && offsetof(QDPAGELAYOUTSTATE, view_mode) == 6 &&
                  offsetof(QDPAGELAYOUTSTATE, scroll_y) == 12,
              "QDPAGELAYOUTSTATE layout");
static_assert(sizeof(QDDRAWREQUEST) == 38 && offsetof(QDDRAWREQUEST, flags) == 32 &&
                  offsetof(QDDRAWREQUEST, transparency) == 36,
              "QDDRAWREQUEST layout");
static_assert(sizeof(QDPRINTDIALOGANSWER) == 108, "QDPRINTDIALOGANSWER layout");
static_assert(QDERR_PUBLIC(QDERR_PRINT_PAGE_RANGE) == 0x0A01210A, "public error form");
#endif

/* ---- embedded objects ----
 * Objects are child windows of an editor window, listed process-wide with ids 1 to 65535.
 * "id" is the low word of wParam; 0 means the selected object where a message allows it.
 * Kinds (QDOBJ_): as QDM_GETOBJECTKIND answers them and QDM_INSERTOBJECTEX takes them. */
#define QDM_DELETEOBJECT 1237             /* wParam id: 2 deleted, 0 none */
#define QDM_ISOBJECTWINDOW 1238           /* wParam window */
#define QDM_GETNEXTOBJECT 1239            /* wParam id after; lParam low filter, high order (1 vertical) */
#define QDM_REPORTOBJECTERROR 1241        /* wParam 16-bit error code, reported with source byte 5 */
#define QDM_GETSELECTEDOBJECT 1247        /* lParam filter */
#define QDM_OBJECTATTRIBUTESDIALOG 1250
#define QDM_MOVEOBJECT 1251
#define QDM_SCALEOBJECT 1252
#define QDM_RESIZEOBJECT 1253
#define QDM_APPLYOBJECTDIALOG 1359        /* wParam id; lParam ObjectDialogRecord: 2 changed, 1 not */
#define QDM_INSERTOBJECT 1639             /* wParam kind; lParam the older 62-byte record */
#define QDM_GETOBJECTATTRIBUTES 1640
#define QDM_SETOBJECTATTRIBUTES 1641
#define QDM_GETOBJECTRECTS 1886           /* wParam id; lParam three RECTs in document twips */
#define QDM_GETOBJECTKIND 1887            /* wParam id: the kind, -1 unknown */
#define QDM_GETOBJECTNAME 1928            /* a BSTR or 0 */
#define QDM_SETOBJECTNAME 1929            /* lParam string, null keeps, empty clears */
#define QDM_GETOBJECTNUMBER 1930
#define QDM_SETOBJECTNUMBER 1931          /* lParam number, 0xFFFFFFFF keeps */
#define QDM_FINDOBJECTBYNUMBER 1932       /* wParam filter; lParam number */
#define QDM_FINDOBJECTBYNAME 1933         /* wParam filter; lParam string */
#define QDM_INSERTOBJECTEX 1936           /* wParam kind or a window to adopt; lParam ObjectInsertRequest */
#define QDM_GETOBJECTATTRIBUTESEX 1937
#define QDM_SETOBJECTATTRIBUTESEX 1938
#define QDM_GETFREEOBJECTID 1958
#define QDM_REDRAWOBJECT 1961
#define QDM_SCALEOBJECTPROPORTIONAL 1962
#define QDM_ACTIVATEOBJECT 1974
#define QDM_GETACTIVEOBJECT 1975
#define QDM_GETOBJECTINFOSTRING 2334
#define QDM_SETOBJECTINFOSTRING 2335
#define QDM_GETOBJECTDESCRIPTION 2350
#define QDM_SETOBJECTDESCRIPTION 2351
#define QDM_CREATEOBJECTBYID 2041         /* wParam control id, lParam object id: a window */
/* Image messages; wParam id (0 the selected object) unless said otherwise. */
#define QDM_GETIMAGEINFO 1199             /* lParam QDIMAGEINFO */
#define QDM_SETIMAGEINFO 1200
#define QDM_GETIMAGESAVEFORMAT 1245
#define QDM_SETIMAGESAVEFORMAT 1246       /* lParam format */
#define QDM_GETIMAGESAVESETTINGS 1248     /* quality << 16 | resolution */
#define QDM_SETIMAGESAVESETTINGS 1249     /* lParam resolution | quality << 16; 0xFFFF keeps */
#define QDM_INSERTIMAGE 1624              /* wParam format, lParam file name */
#define QDM_GETIMAGEFILTERS 1634          /* wParam 0/2 import, 1/3 export (2, 3 joined by '|') */
#define QDM_REPLACEIMAGE 1645
#define QDM_GETIMAGEFILENAME 1664         /* lParam buffer of 260 characters */
#define QDM_SETIMAGEFILENAME 1665
#define QDOBJ_IMAGE 0
#define QDOBJ_OLE 1
#define QDOBJ_TEXTFRAME 5
#define QDOBJ_WINDOW 6
#define QDOBJ_CHART 7
#define QDOBJ_BARCODE 8
#define QDOBJ_DRAWING 9
#define QDOBJ_SIGNATURE 10
/* Flags of an object and of an insertion request. */
#define QDOF_ALIGN_LEFT 0x2
#define QDOF_ALIGN_RIGHT 0x4
#define QDOF_ALIGN_CENTER 0x8
#define QDOF_NOT_MOVABLE 0x100
#define QDOF_NOT_SIZEABLE 0x200
#define QDOF_PARAGRAPH 0x400              /* anchored to its paragraph, moves with the text */
#define QDOF_PAGE_RELATIVE_Y 0x1000
#define QDOF_ANNOUNCE 0x2000              /* request: QDN_OBJECTINSERTED for an insertion by message */
#define QDOF_ADOPTED 0x8000
#define QDOF_DRAW_WITH_MOUSE 0x20000      /* request: the user draws the object */
/* Object window command codes (WM_COMMAND high word from an object window). */
#define QDON_MOVED 0x814
#define QDON_SIZED 0x815
#define QDON_SELECTED 0x816
#define QDON_CLICKED 0x817
#define QDON_DBLCLK 0x818
#define QDON_RCLICKED 0x819
#define QDON_SIZEDPROPORTIONAL 0x81A
#define QDON_CAPTUREMOUSE 0x81B
#define QDON_RELEASEMOUSE 0x81C
#define QDON_TRACKRECT 0x81D
#define QDON_TRACKSTART 0x81E
#define QDON_TRACKEND 0x81F
/* Owner messages of host-drawn objects (charts, barcodes, drawings). */
#define QDN_DRAWOBJECT 2074
#define QDN_OBJECTDESTROYED 2075          /* value id | kind << 16; answer 1 keeps an adopted window */
#define QDN_GETHOSTOBJECTATTRIBUTES 2078  /* wParam id; lParam HostObjectAttributes to fill */
#define QDN_SETHOSTOBJECTATTRIBUTES 2079  /* wParam id; lParam HostObjectAttributes; nonzero: changed */
#define QDN_BARCODETEXT 2080              /* wParam 0; lParam BarcodeTextRequest */
#define QDN_SAVEOBJECTDATA 2082          /* wParam kind << 16 | id; lParam the buffer to fill */
#define QDN_OBJECTCLIPBOARDSIZE 2083      /* wParam kind << 16 | id: the byte size of the host's data */
#define QDN_LOADOBJECTDATA 2084
#define QDN_CREATEOBJECTWINDOW 2085
#define QDN_GETDRAWINGEXTENT 2090
#define QDN_SETDRAWINGEXTENT 2091
#define QDN_ZOOMDRAWING 2092
#define QDN_GETOBJECTPICTURE 2094
#define QDN_DRAWIMAGEDATA 2097
#define QDERR_ANCHOR_ALLOC 0x1B40
#define QDERR_ID_MISMATCH 0x3B11
#define QDERR_INSERT_FAILED 0x3B12
#define QDERR_NO_OBJECT 0x3B13
#define QDERR_DELETE_FAILED 0x3B14
#define QDERR_OBJECT_MESSAGE_FAILED 0x3B15
#define QDERR_UNKNOWN_OBJECT 0x3B19
#define QDERR_OBJECT_GONE 0x3B1A          /* the dialog's object is no longer there */
#define QDERR_APPLY_FAILED 0x3B1B
#define QDERR_OBJECT_DATA_REFUSED 0x3B2C
#define QDERR_OBJECT_WALK 0x3B00          /* the object list failed while the owner's windows were walked */
#define QDERR_HOST_OBJECT_RESIZE 0x3B2B   /* the same while host-drawn windows were sized */
#define QDERR_FRAME_DATA 0x4B17           /* a loaded or pasted text frame's data could not be read */
#define QDERR_FRAME_PASTE_REFUSED 0x4B18  /* the selected text frame refused the pasted content */
#define QDERR_LIST_INDEX 0x3E52
#define QDERR_LIST_EMPTY 0x3E53
#define QDERR_UNKNOWN_ENTRY 0x3E54
#define QDERR_LIST_FULL 0x3E55            /* every id from 1 to 65535 is taken */
#define QDERR_BAD_POSITION 0xAB03
#define QDERR_BAD_MODE 0xAB04
#define QDERR_NOT_A_CHILD 0xAB05
#define QDERR_NOT_A_WINDOW 0xAB10
#define QDERR_NO_MOUSE_INSERT 0xAB29
#define QDERR_SIGNATURE_PLACE 0xAB2A
#define QDERR_OBJECT_NOT_FOUND 0xAB42
#define QDERR_IMAGE_MODULE_MISSING 0x7204
#define QDERR_IMAGE_MODULE_VERSION 0x8203
#define QDERR_IMAGE_CREATE 0x3200
#define QDERR_IMAGE_NO_SOURCE 0x0206
#define QDERR_IMAGE_NATIVE_LOAD 0x0201
#define QDERR_IMAGE_MESSAGE_FAILED 0x3205
#define QDERR_OLE_MODULE_MISSING 0x7B06
#define QDERR_OLE_MODULE_VERSION 0x8B08
#define QDERR_OLE_NO_WNDPROC 0x8B09

#pragma pack(push, 1)
/* The insertion request of QDM_INSERTOBJECTEX (92 bytes); QDM_GET/SETOBJECTATTRIBUTESEX
 * exchange it too. In a set request each field at its keep-value leaves the object's value. */
typedef struct ObjectInsertRequest {
  WORD version;             /* the writer's interface version; 3405 */
  WORD insertion_mode;      /* 0 as a character, 1..3 positioned; 0xFFFF keep */
  INT text_position;        /* 0-based insertion position, -1 the current one */
  INT x;                    /* twips (x offset when paragraph-anchored); 0x7FFFFFFF keep */
  INT y;
  INT width;                /* twips, unscaled; 0 keep */
  INT height;
  WORD horizontal_scale;    /* percent; 0 keep (100 on insertion) */
  WORD vertical_scale;
  INT distance_left;        /* twips; -1 keep */
  INT distance_top;
  INT distance_right;
  INT distance_bottom;
  DWORD flags;              /* QDOF_ */
  void* data;
  DWORD data_length;
  DWORD data_format;
  void* second_data;
  WORD host_kind;           /* of an adopted window: 7 chart, 8 barcode, 9 drawing */
  INT z_order;              /* 0 on top of the front layer, 0x80000000 below the back layer */
  WORD transparency;        /* text frames 0..255; 0xFFFF keep */
  WORD object_bits;         /* bit 0: the signature placeholder picture */
  DWORD image_option;
  BYTE reserved[6];
} ObjectInsertRequest;

/* The image info record of QDM_GETIMAGEINFO and QDM_SETIMAGEINFO (28 bytes). */
typedef struct QDIMAGEINFO {
  DWORD zero;
  DWORD unused;
  INT width;         /* twips, unscaled */
  INT height;
  INT room;          /* view width less the scaled width */
  INT zero2;
  WORD scale;        /* percent, both directions */
  WORD options;      /* image option bits (0x4B31) */
} QDIMAGEINFO;

/* The attributes a host keeps for a barcode or drawing (118 bytes), asked for with
 * QDN_GETHOSTOBJECTATTRIBUTES (2078) and handed back with QDN_SETHOSTOBJECTATTRIBUTES
 * (2079). The fields are the host's; the control carries them to and from the dialog. */
typedef struct HostObjectAttributes {
  WORD size;              /* 118 */
  WORD id;
  WORD kind;              /* 8 barcode, 9 drawing */
  DWORD barcode_value;    /* at 6 */
  DWORD colour;           /* at 10, barcode and drawing */
  WORD opacity;           /* 0..255 */
  WORD barcode_type;      /* at 16 */
  WORD barcode_option;    /* at 18 */
  WORD option;            /* at 20, barcode and drawing */
  WCHAR* barcode_text;    /* BSTR; the control frees the copy it is given */
  HGLOBAL barcode_data;   /* read only; freed with the dialog record */
  WORD drawing_width;     /* at 38 */
  DWORD drawing_colour;   /* at 40 */
  WORD drawing_style;     /* at 44 */
  BYTE zero[72];
} HostObjectAttributes;

/* The barcode page's question to its host (QDN_BARCODETEXT, 102 bytes): request 1 asks for a
 * proposed text for the type (a nonzero answer puts a new BSTR at text, which the page frees);
 * request 2 gives the text to check, and the host adds 0x10000 to reject it, putting its
 * message as a new BSTR at text. */
typedef struct BarcodeTextRequest {
  WORD size;     /* 102 */
  WORD id;
  WORD kind;     /* 8 */
  DWORD request; /* 1 propose, 2 check; | 0x10000 rejected */
  DWORD type;    /* 1-based */
  WCHAR* text;   /* BSTR */
  BYTE zero[80];
} BarcodeTextRequest;

/* The object attributes dialog's record (1288 bytes): filled from an object and applied to it
 * with QDM_APPLYOBJECTDIALOG (1359), wParam the object's id. */
typedef struct ObjectDialogRecord {
  BYTE header[40];          /* the dialog header; the start page at 36 */
  WORD id;
  WORD type;                /* the object window's control id */
  WORD insertion_mode;
  WORD anchoring;           /* 0 as a character, 1 paragraph-anchored, 2 fixed */
  INT page;                 /* 1 outside the page view */
  INT page_count;
  INT x;                    /* twips, relative to the reference area */
  INT y;
  INT x_offset;             /* from the anchor line */
  INT y_offset;
  INT area_width;
  INT area_height;
  INT alignment;            /* 2 left, 4 right, 8 centred, 0 none */
  INT width;                /* twips, unscaled */
  INT height;
  WORD horizontal_scale;
  WORD vertical_scale;
  INT distances[4];         /* left, top, right, bottom */
  INT movable;
  INT sizeable;
  WORD saving_style;        /* 0 image data, 1 a reference to the source, 2 exported to a file */
  BYTE padding1[6];
  HGLOBAL export_formats;   /* pairs of strings, freed with the record */
  HGLOBAL module_formats;
  WORD image_type;
  WORD save_format;
  WORD image_type_high;
  WCHAR image_path[260];
  WCHAR file_name[260];
  WORD save_quality;
  WORD image_resolution;
  WORD save_resolution;
  DWORD back_colour;        /* text frames (0x40000000 automatic); barcode and drawing: colour */
  WORD border_width;        /* text frames; drawing: drawing_width */
  BYTE padding2[2];
  RECT margins;
  INT content_extent[2];
  INT z_order;
  WORD transparency;        /* 0..255 */
  BYTE padding3[2];
  DWORD barcode_value;
  WORD barcode_type;
  WORD barcode_option;
  WORD option;
  BYTE padding4[2];
  WCHAR* barcode_text;      /* freed with the record */
  HGLOBAL barcode_data;     /* freed with the record */
  DWORD border_colour;      /* text frames; drawing: drawing_colour */
  WORD drawing_style;
  BYTE double_border;       /* text frames: 2 double, 1 single */
  BYTE padding5;
  WORD object_bits;
  BYTE padding6[6];
  HGLOBAL description;      /* fixed memory, freed with the record */
} ObjectDialogRecord;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(ObjectInsertRequest) == 92 && offsetof(ObjectInsertRequest, flags) == 44 &&
                  offsetof(ObjectInsertRequest, data) == 48 && offsetof(ObjectInsertRequest, host_kind) == 72 &&
                  offsetof(ObjectInsertRequest, z_order) == 74 && offsetof(ObjectInsertRequest, image_option) == 82,
              "ObjectInsertRequest layout");
static_assert(sizeof(QDIMAGEINFO) == 28 && offsetof(QDIMAGEINFO, scale) == 24, "QDIMAGEINFO layout");
static_assert(sizeof(HostObjectAttributes) == 118 && offsetof(HostObjectAttributes, opacity) == 14 &&
                  offsetof(HostObjectAttributes, barcode_text) == 22 &&
                  offsetof(HostObjectAttributes, drawing_width) == 38 &&
                  offsetof(HostObjectAttributes, drawing_style) == 44,
              "HostObjectAttributes layout");
static_assert(sizeof(BarcodeTextRequest) == 102 && offsetof(BarcodeTextRequest, request) == 6 &&
                  offsetof(BarcodeTextRequest, type) == 10 && offsetof(BarcodeTextRequest, text) == 14,
              "BarcodeTextRequest layout");
static_assert(sizeof(ObjectDialogRecord) == 1288 && offsetof(ObjectDialogRecord, id) == 40 &&
                  offsetof(ObjectDialogRecord, distances) == 96 && offsetof(ObjectDialogRecord, saving_style) == 120 &&
                  offsetof(ObjectDialogRecord, export_formats) == 128 &&
                  offsetof(ObjectDialogRecord, image_path) == 150 && offsetof(ObjectDialogRecord, file_name) == 670 &&
                  offsetof(ObjectDialogRecord, save_quality) == 1190 &&
                  offsetof(ObjectDialogRecord, back_colour) == 1196 && offsetof(ObjectDialogRecord, margins) == 1204 &&
                  offsetof(ObjectDialogRecord, z_order) == 1228 && offsetof(ObjectDialogRecord, barcode_value) == 1236 &&
                  offsetof(ObjectDialogRecord, barcode_text) == 1248 &&
                  offsetof(ObjectDialogRecord, border_colour) == 1264 &&
                  offsetof(ObjectDialogRecord, double_border) == 1270 &&
                  offsetof(ObjectDialogRecord, object_bits) == 1272 && offsetof(ObjectDialogRecord, description) == 1280,
              "ObjectDialogRecord layout");
#endif

/* ---- typing and deleting ----
 * Keyboard input reaches the editor as WM_KEYDOWN with wParam (modifiers << 16) | virtual key
 * and as WM_CHAR with wParam the modifiers and lParam a zero-terminated string of one to ten
 * characters. Modifiers: QDMOD_SHIFT, QDMOD_CTRL, QDMOD_ALT. */
#define QDMOD_SHIFT 0x4
#define QDMOD_CTRL 0x8
#define QDMOD_ALT 0x800
#define QDM_TYPETEXT 1365      /* wParam modifiers, lParam zero-terminated text: typed as WM_CHAR */
#define QDM_INSERTSYMBOL 1972  /* wParam low word character (0 opens the symbol dialog), lParam face name or null */
#define QDM_UNDO 2032             /* 1 when a step was undone (also when that failed), 0 when none */
#define QDM_REDO 2040             /* 1 when a step was redone */
#define QDM_UNDOGROUP 1874        /* wParam QDUG_ bits; lParam group name or null (with QDUG_BEGIN) */
#define QDM_ENABLEUNDO 1875       /* wParam 1 creates the undo list, 0 destroys it */
#define QDM_GETUNDONAME 1983      /* wParam 1 the step to undo, 2 to redo: a new BSTR or null */
#define QDM_GETUNDOKINDS 2031     /* low word the kind to undo, high word the kind to redo */
#define QDM_CLEARUNDO 2039
#define QDM_UNDOREPLACETEXT 1361  /* wParam native image, lParam low word object id or 0 */
#define QDM_UNDORESTOREOBJECT 1371  /* lParam a native image holding one object */
#define QDM_UNDOOBJECTDATA 1372     /* wParam object id, lParam its data */
#define QDUG_BEGIN 0x1
#define QDUG_END 0x2
#define QDUG_SUSPEND 0x4
#define QDUG_RESUME 0x8
#define QDM_GETKEYBOARDLANGUAGE 2132 /* the language of the thread's keyboard layout */
#define QDM_SETKEYBOARDLANGUAGE 2133 /* wParam low word language; 1 when a layout was activated */
#define QDN_KEYSTATECHANGED 1819     /* Caps Lock or Num Lock pressed (the code of QDN_OVERWRITEMODECHANGED) */
#define QDN_RBUTTONDOWN 1856
#define QDERR_TYPEDTEXT_NOMEM 0x1A01 /* no memory for the copy of a typed string */
#define QDERR_PLAINTEXT_NOMEM 0x1A02 /* no memory for a piece of plain text */
#define QDM_SETINPUTLANGUAGE 1364    /* wParam character set, lParam low word language: the typing format follows */
#define QDERR_CARETFONTUNKNOWN 0x1A03 /* the caret run's font is not in the font table */
#define QDERR_IMESTRING 0x1A04        /* the input method's string could not be read */
#define QDERR_IMENOMEMORY 0x1A05      /* no memory for the input method's string */
/* The dialog keyboard hook of the modeless find, replace and symbol dialogs. */
QD_EXPORT LRESULT QD_KBHookFunc(int code, WPARAM wparam, LPARAM lparam);

/* ---- find and replace ----
 * Flags of QDM_FINDTEXT (and of the dialogs' records): QDFR_DOWN 0x1, QDFR_WHOLEWORD 0x2,
 * QDFR_MATCHCASE 0x4, and the areas searched. */
#define QDM_FINDREPLACEEVENT 1333 /* lParam: the dialog's find record; a dialog button pressed */
#define QDM_FINDTEXT 1358         /* wParam flags; lParam search text then replacement, each zero-terminated:
                                     replaces every match, 1 when one was replaced */
#define QDM_FINDDIALOG 1651       /* lParam null: opens the find dialog (its window or 0); a FindRequest: searches */
#define QDM_REPLACEDIALOG 2045    /* as QDM_FINDDIALOG for the replace dialog; a FindRequest replaces */
#define QDFR_DOWN 0x1
#define QDFR_WHOLEWORD 0x2
#define QDFR_MATCHCASE 0x4
#define QDFR_MAINTEXT 0x100000    /* the main text of a window that is its own top control */
#define QDFR_TEXTFRAMES 0x200000
#define QDFR_HEADERSFOOTERS 0x400000
#define QDFR_FOOTNOTES 0x800000
/* FindRequest.flags */
#define QDFIND_UP 0x1
#define QDFIND_MATCHCASE 0x4
#define QDFIND_NOSELECT 0x8
#define QDFIND_NOMESSAGES 0x10
#define QDFIND_REPLACEALL 0x20    /* replace only; else one replacement */
#define QDFIND_WHOLEWORD 0x40
#define QDFIND_MAINTEXT 0x1000
#define QDFIND_TEXTFRAMES 0x2000
#define QDFIND_HEADERSFOOTERS 0x4000
#define QDFIND_FOOTNOTES 0x8000
#define QDERR_FIND_NODIALOGRECORD 0x1BC0 /* no memory for a dialog's find record */
#define QDERR_FIND_TEXTTOOLONG 0x1BC2    /* a search or replacement text of 500 characters or more */
#define QDERR_FIND_NOMEMORY 0x1BC3       /* no memory for a request's find record */
#pragma pack(push, 1)
/* Searches (or replaces) at once: the answer is the position found, -1 for none. */
typedef struct FindRequest {
  DWORD reserved;
  DWORD flags;        /* QDFIND_ bits */
  INT start;          /* -1: from the selection */
  LPCWSTR search;     /* fewer than 500 characters */
  LPCWSTR replacement; /* QDM_REPLACEDIALOG only, fewer than 500 characters */
} FindRequest;
#pragma pack(pop)

QDWIN_END_DECLS

/* ---- loading and saving documents ---- */
#define QDM_CLEARDOCUMENT 1214     /* empties the document: 1, 0 on failure */
#define QDM_GETSELECTIONDATA 1627  /* wParam file handle or -1; lParam 0 or a module name */
#define QDM_INSERTDATA 1637        /* wParam a global block holding a native image; lParam 0 or a module */
#define QDM_INSERTFILEDATA 1638    /* wParam file handle; lParam module name */

/* ---- clipboard and drag and drop ---- */
#define QDM_PASTEFORMAT 2061       /* wParam PasteCode: pastes that format from the clipboard */
#define QDM_GETPASTEFORMATS 1920   /* wParam capacity, lParam DWORD array: the paste codes now available */
#define QDM_CANCOPY 2046
#define QDM_CANPASTE 2047
#define QDM_DRAGENTER 1939         /* lParam QDDRAGEVENT: the effect the window chose */
#define QDM_DRAGOVER 1940
#define QDM_DRAGLEAVE 1941
#define QDM_DROP 1942
#define QDN_PLACEHOSTEDPOPUP 2087  /* owner message: wParam kind (3 the drop mark), lParam the RECT */
#define QDERR_CLIPBOARDEMPTY 0x6580   /* EmptyClipboard failed */
#define QDERR_CLIPBOARDSET 0x6581     /* SetClipboardData failed */
#define QDERR_PASTELOCK 0x6584        /* the fetched data could not be locked */
#define QDERR_NOTHINGTOPASTE 0x6591   /* no usable format for the paste */
#define QDERR_CLIPBOARDBUSY 0x6592    /* the clipboard could not be opened for a copy */
#define QDERR_OLE_INIT 0x028B         /* OleInitialize failed while drop target was set up */
#define QDERR_DATAOBJECT_CREATE 0x3F01 /* the drag's data object could not be created */
#define QDERR_DATAOBJECT_TEXT 0x6F02   /* the object record or the text could not be stored */
#define QDERR_DATAOBJECT_NATIVE 0x6F03 /* the native image or the RTF could not be stored */

/* What a host that receives OLE drag events itself passes with them (28 bytes, packed). */
#pragma pack(push, 1)
typedef struct QDDRAGEVENT {
  INT x;
  INT y;
  INT client;     /* nonzero: x and y are client coordinates of the editor window, 0 screen */
  DWORD keys;     /* MK_ bits */
  DWORD effects;  /* the DROPEFFECT bits the source offers */
  void* data;     /* the drag's IDataObject (needed for enter and drop) */
} QDDRAGEVENT;
#pragma pack(pop)

/* The same as sending the message (QDM_DRAGENTER .. QDM_DROP) with the record to the window;
 * the effect chosen, 0 for a window that takes no drops. */
QD_EXPORT DWORD QDDropTarget(HWND window, UINT message, const QDDRAGEVENT* record);

#ifdef __cplusplus
static_assert(sizeof(QDDRAGEVENT) == 28 && offsetof(QDDRAGEVENT, keys) == 12 && offsetof(QDDRAGEVENT, data) == 20,
              "QDDRAGEVENT layout");
#endif

/* The parameter block of QDM_LOAD and QDM_SAVE (72 bytes, packed). The host owns it; the
 * control writes the out fields. A file handle of all bits set means none. */
#pragma pack(push, 1)
typedef struct LoadSaveRequest {
  WORD caller_version;     /* 500 .. 3405; below 600 only formats 1 to 7 */
  ULONGLONG file;          /* a file handle positioned where reading or writing starts, or -1 */
  ULONGLONG chosen_path;   /* out: the file dialog's path (BSTR), freed by the host */
  ULONGLONG memory;        /* in: a native image, zero-terminated text, or module data */
  ULONGLONG result;        /* out: a save's memory result (a global handle), 0 after a file */
  WORD format;             /* FormatId; rewritten with the format actually used */
  ULONGLONG module_name;   /* zero-terminated UTF-16 module name (format 2) */
  DWORD flags;             /* QDLS_ flags */
  INT content_extents[2];  /* out: width and height of loaded native content */
  INT size;                /* out: bytes read or written */
  WORD dialog_formats;     /* the file types a file dialog offers */
  WORD dialog_options;
  ULONGLONG settings;      /* a DocumentSettings record (514 bytes) or 0 */
} LoadSaveRequest;
#pragma pack(pop)

/* Request flags. */
#define QDLS_INSERT 0x1               /* load: insert at the selection; save: the selection only */
#define QDLS_APPEND 0x2               /* insert at the end of the document */
#define QDLS_NEW_PARAGRAPH 0x4
#define QDLS_NEW_PAGE_SECTION 0x8     /* with QDLS_APPEND */
#define QDLS_NEW_SECTION 0x10         /* with QDLS_APPEND */
#define QDLS_PRECHECK 0x20            /* native formats: check the data before anything changes */
#define QDLS_SELECTION_ALWAYS 0x40    /* save the selection, also when it is empty */
#define QDLS_SAVE_DIALOG 0x80
#define QDLS_LAST_PARAGRAPH 0x100
#define QDLS_NOT_FIRST_PIECE 0x200
#define QDLS_DELETE_UNCHECKED 0x400
#define QDLS_FIXED_RESULT 0x800

/* FormatId values a host names. */
#define QDFORMAT_ALL 1
#define QDFORMAT_MODULE 2
#define QDFORMAT_TEXT_AS_STORED 3
#define QDFORMAT_TEXT 4
#define QDFORMAT_OLDER_NATIVE 5
#define QDFORMAT_UNICODE_TEXT 8
#define QDFORMAT_UNICODE_AS_STORED 9
#define QDFORMAT_NATIVE 10

#ifdef __cplusplus
static_assert(sizeof(NotificationRecord) == 40, "NotificationRecord is 40 bytes");
static_assert(sizeof(QDPAGECALLBACKCONTEXT) == 24, "QDPAGECALLBACKCONTEXT is three 64-bit fields");
static_assert(offsetof(NotificationRecord, value) == 24 && offsetof(NotificationRecord, handled) == 28 &&
              offsetof(NotificationRecord, parameter) == 32, "NotificationRecord offsets");
static_assert(sizeof(QDHEADERFOOTERPAGE) == 52 && offsetof(QDHEADERFOOTERPAGE, pages_in_range) == 4 &&
                  offsetof(QDHEADERFOOTERPAGE, section) == 8 && offsetof(QDHEADERFOOTERPAGE, restarted) == 12 &&
                  offsetof(QDHEADERFOOTERPAGE, page_count) == 16 && offsetof(QDHEADERFOOTERPAGE, reserved) == 20,
              "QDHEADERFOOTERPAGE layout");
static_assert(sizeof(RangeFieldInfo) == 105 && offsetof(RangeFieldInfo, name) == 21 &&
                  offsetof(RangeFieldInfo, kind) == 43 && offsetof(RangeFieldInfo, second) == 59 &&
                  offsetof(RangeFieldInfo, parent_id) == 69,
              "RangeFieldInfo layout");
static_assert(sizeof(TocSettings) == 54 && offsetof(TocSettings, options) == 7 &&
                  offsetof(TocSettings, color) == 11 && offsetof(TocSettings, id) == 16 &&
                  offsetof(TocSettings, title) == 18,
              "TocSettings layout");
static_assert(sizeof(InsertFieldRequest) == 33 && offsetof(InsertFieldRequest, flags) == 10 &&
                  offsetof(InsertFieldRequest, data) == 23,
              "InsertFieldRequest layout");
static_assert(sizeof(FieldProperties) == 82 && offsetof(FieldProperties, percent) == 10 &&
                  offsetof(FieldProperties, request) == 13 && offsetof(FieldProperties, host_value) == 41 &&
                  offsetof(FieldProperties, type) == 57 && offsetof(FieldProperties, type_data) == 66 &&
                  offsetof(FieldProperties, name) == 74,
              "FieldProperties layout");
static_assert(sizeof(FormFieldPopupInfo) == 30 && offsetof(FormFieldPopupInfo, field_id) == 8 &&
                  offsetof(FormFieldPopupInfo, face) == 10 && offsetof(FormFieldPopupInfo, height) == 18 &&
                  offsetof(FormFieldPopupInfo, charset) == 26,
              "FormFieldPopupInfo layout");
static_assert(sizeof(CreationParameterBlock) == 64, "the creation-parameter block is 64 bytes");
static_assert(offsetof(CreationParameterBlock, source_window) == 8, "CreationParameterBlock offsets");
static_assert(sizeof(LoadSaveRequest) == 72 && offsetof(LoadSaveRequest, file) == 2 &&
                  offsetof(LoadSaveRequest, memory) == 18 && offsetof(LoadSaveRequest, result) == 26 &&
                  offsetof(LoadSaveRequest, format) == 34 && offsetof(LoadSaveRequest, module_name) == 36 &&
                  offsetof(LoadSaveRequest, flags) == 44 && offsetof(LoadSaveRequest, content_extents) == 48 &&
                  offsetof(LoadSaveRequest, size) == 56 && offsetof(LoadSaveRequest, dialog_formats) == 60 &&
                  offsetof(LoadSaveRequest, settings) == 64,
              "LoadSaveRequest layout");
static_assert(sizeof(PreviewInputRecord) == 32, "PreviewInputRecord is 32 bytes");
static_assert(sizeof(QDCELLFORMATPARAMS) == 136 && offsetof(QDCELLFORMATPARAMS, x) == 6 &&
                  offsetof(QDCELLFORMATPARAMS, borders) == 14 && offsetof(QDCELLFORMATPARAMS, background) == 30 &&
                  offsetof(QDCELLFORMATPARAMS, minimum_height) == 36 && offsetof(QDCELLFORMATPARAMS, reserved_long) == 42 &&
                  offsetof(QDCELLFORMATPARAMS, border_colors) == 46 && offsetof(QDCELLFORMATPARAMS, string_flags) == 94 &&
                  offsetof(QDCELLFORMATPARAMS, cell_string) == 96 && offsetof(QDCELLFORMATPARAMS, value_type) == 120 &&
                  offsetof(QDCELLFORMATPARAMS, formula_error) == 121 && offsetof(QDCELLFORMATPARAMS, reserved3) == 125,
              "QDCELLFORMATPARAMS layout");
static_assert(sizeof(QDINSERTTABLEPARAMS) == 69 && offsetof(QDINSERTTABLEPARAMS, position) == 2 &&
                  offsetof(QDINSERTTABLEPARAMS, cell_description) == 10 && offsetof(QDINSERTTABLEPARAMS, name) == 61,
              "QDINSERTTABLEPARAMS layout");
static_assert(sizeof(QDCELLTEXT) == 12, "QDCELLTEXT layout");
static_assert(offsetof(PreviewInputRecord, lparam) == 12 && offsetof(PreviewInputRecord, identity) == 20 &&
              offsetof(PreviewInputRecord, window) == 24, "PreviewInputRecord offsets");
static_assert(QDERR_PUBLIC(QDERR_WINDOW_TOO_SMALL) == 0x00010A00, "public error form");
static_assert(QDERR_PUBLIC(QDERR_UNSUPPORTED_MESSAGE) == 0x0B010E03, "public error form");
static_assert(QDERR_PUBLIC(QDERR_VIEWMODE_AUTOSIZE) == 0x0B012600, "public error form");
static_assert(sizeof(CaretStateRecord) == 30 && offsetof(CaretStateRecord, caret_x) == 2 &&
              offsetof(CaretStateRecord, style_0x100) == 26, "CaretStateRecord layout");
static_assert(sizeof(FindRequest) == 28 && offsetof(FindRequest, flags) == 4 && offsetof(FindRequest, start) == 8 &&
              offsetof(FindRequest, search) == 12 && offsetof(FindRequest, replacement) == 20, "FindRequest layout");
static_assert(QDERR_PUBLIC(QDERR_FIND_TEXTTOOLONG) == 0x01012F02, "public error form");
static_assert(sizeof(EditAreaRecord) == 24 && offsetof(EditAreaRecord, object_id) == 10 &&
              offsetof(EditAreaRecord, point) == 16, "EditAreaRecord layout");
#endif


#endif
