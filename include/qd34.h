/* The public interface of the word-processing component qd34: the exported functions, and the
 * message, notification and error numbers a host uses. C and C++. */
#ifndef QD34_H
#define QD34_H

#include "qdwin/types.h"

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

/* A host function that receives notifications instead of the parent window. */
typedef INT (*NotifyCallback)(NotificationRecord* record);
/* A host function that receives owner messages instead of the TopControlWindow. */
typedef LRESULT (*OwnerCallback)(UINT message, WPARAM wparam, LPARAM lparam);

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

/* The window procedure of the class "QD34". */
QD_EXPORT LRESULT QD_WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

/* ---- messages ---- */
#define QDM_SHOWMESSAGE 2073 /* owner message: wParam caption, lParam text */

#define QDM_SELFNOTIFY 2052 /* sent to the editor window itself: wParam id, lParam record */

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
#define QDN_DBLCLK 1825
#define QDN_HEADERFOOTERPOSCHANGED 1827
#define QDN_FIELDLEFT 1828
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
#define QDN_XMLSTRUCTURECHANGED 1845
#define QDN_TABLECREATED 1849
#define QDN_AUTOSIZEHEIGHT 1850
#define QDN_AUTOSIZEWIDTH 1851
#define QDN_WIDTHDECREASED 1852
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
#define QDN_MARKEDRANGEENTERED 1873
#define QDN_MARKEDRANGELEFT 1874
#define QDN_MARKEDRANGECREATED 1875
#define QDN_MARKEDRANGEDELETED 1876
#define QDN_MARKEDRANGECLICKED 1877
#define QDN_MARKEDRANGEDBLCLICKED 1878
#define QDN_HSCROLLBY 1879
#define QDN_VSCROLLBY 1880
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

QDWIN_END_DECLS

#ifdef __cplusplus
static_assert(sizeof(NotificationRecord) == 40, "NotificationRecord is 40 bytes");
static_assert(offsetof(NotificationRecord, value) == 24 && offsetof(NotificationRecord, handled) == 28 &&
              offsetof(NotificationRecord, parameter) == 32, "NotificationRecord offsets");
#endif

#endif
