// accessible-win32.cc -- the wizard's windows answer Microsoft Active Accessibility
//
// FLTK draws every widget itself, so a screen reader would find one empty
// client area. Each window's procedure is hooked: WM_GETOBJECT for the
// client area is answered with an IAccessible whose children are the
// elements of accessible_tree.h, and each list is an object of its own
// (asked for with its child number as object ID) whose children are its
// lines. Clients in other processes call in on this thread while the event
// loop pumps messages (FLTK made it a single-threaded apartment); an
// action they ask for is posted back to the window and done from the loop.
// A check after each pass of the loop compares what the readers were last
// told with what is shown and sends the events for the differences.
// oleacc.dll is no KnownDLL: its two functions are taken from the system
// folder's copy when a reader first asks.

#include "app/accessible.h"

#include <windows.h>

#include <oleacc.h>
#include <stdlib.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>
#include <FL/platform.H>

#include "app/accessible_tree.h"
#include "core/system_library.h"

class AccessibleObject;

enum {
  MAX_WINDOWS = 2, // the main window and the help window
  MAX_LISTS = 4,   // list objects a window hands out
  TICKS_TOLD = 64, // lines of a list whose ticks are followed
};

// One element as the readers were last told of it.
struct ToldElement {
  Fl_Widget *widget;        // the element
  int state;                // its AccessibleState bits, the focus left out
  unsigned name;            // hash of its name
  unsigned value;           // hash of its value (a whole percentage for the progress)
  unsigned description;     // hash of its description
  float raw;                // the progress bar's own value, to see it move
  unsigned long long ticks; // ticks of a list's first TICKS_TOLD lines
  int current;              // a list's current line
};

// What the readers were last told of one window.
struct Told {
  Fl_Widget *shown;                              // the page (or window) shown
  Fl_Widget *focus;                              // the focused widget, if in the window
  int count;                                     // elements in `elements`
  ToldElement elements[ACCESSIBLE_MAX_ELEMENTS]; // the elements, in order
};

// A window that answers screen readers.
struct AccessibleWindow {
  Fl_Window *window;                  // the toolkit's window
  HWND hwnd;                          // its native window; null once destroyed
  WNDPROC original;                   // the toolkit's procedure, which gets every other message
  AccessibleObject *client;           // its client area, made on first request, or null
  Fl_Widget *list_widgets[MAX_LISTS]; // lists handed out as objects
  AccessibleObject *lists[MAX_LISTS]; // their objects
  Told told;                          // what the readers were last told
};

static AccessibleWindow windows[MAX_WINDOWS];

// Messages posted to a window by a reader's request; wParam is the widget,
// lParam the line (0 for the widget itself).
static UINT action_message;
static UINT focus_message;

static AccessibleObject *list_object(AccessibleWindow *owner, Fl_Widget *list);
static AccessibleObject *client_object(AccessibleWindow *owner);

// oleacc.dll's functions, from the system folder's copy, or null.
typedef LRESULT(WINAPI *LresultFromObjectFunction)(REFIID, WPARAM, LPUNKNOWN);
typedef HRESULT(WINAPI *AccessibleObjectFromWindowFunction)(HWND, DWORD, REFIID, void **);

static FARPROC oleacc_function(const char *name) {
  return system_library_function(L"oleacc.dll", name);
}

static LresultFromObjectFunction lresult_from_object(void) {
  static LresultFromObjectFunction function =
      (LresultFromObjectFunction)(void (*)(void))oleacc_function("LresultFromObject");
  return function;
}

static AccessibleObjectFromWindowFunction accessible_object_from_window(void) {
  static AccessibleObjectFromWindowFunction function =
      (AccessibleObjectFromWindowFunction)(void (*)(void))oleacc_function(
          "AccessibleObjectFromWindow");
  return function;
}

// `text` (UTF-8, heap, freed here) as a BSTR. @returns it, or null
static BSTR to_bstr(char *text) {
  if (!text)
    return NULL;
  int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
  BSTR string = length > 0 ? SysAllocStringLen(NULL, length - 1) : NULL;
  if (string)
    MultiByteToWideChar(CP_UTF8, 0, text, -1, string, length);
  free(text);
  return string;
}

// Hands `text` (heap, freed here) to a caller's BSTR.
// @returns S_OK, or S_FALSE when there is no text
static HRESULT give_text(char *text, BSTR *out) {
  *out = to_bstr(text);
  return *out ? S_OK : S_FALSE;
}

static HRESULT give_literal(const char *text, BSTR *out) {
  return give_text(text ? strdup(text) : NULL, out);
}

static void set_int(VARIANT *variant, long value) {
  variant->vt = VT_I4;
  variant->lVal = value;
}

// Screen rectangle of a rectangle in the window's coordinates: the window
// draws at the display's scale.
static void to_screen(AccessibleWindow *owner, int x, int y, int w, int h, long *left, long *top,
                      long *width, long *height) {
  POINT origin = {0, 0};
  ClientToScreen(owner->hwnd, &origin);
  float scale = Fl::screen_scale(owner->window->screen_num());
  *left = origin.x + (long)(x * scale);
  *top = origin.y + (long)(y * scale);
  *width = (long)(w * scale);
  *height = (long)(h * scale);
}

// The client area of one window (list null), or one of its lists.
class AccessibleObject final : public IAccessible {
public:
  AccessibleObject(AccessibleWindow *owner, Fl_Widget *list)
      : owner_(owner), hwnd_(owner->hwnd), list_(list), references_(1) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible *>(this);
      AddRef();
      return S_OK;
    }
    *object = NULL;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = InterlockedDecrement(&references_);
    if (left == 0)
      delete this;
    return left;
  }

  // IDispatch: clients use the IAccessible methods themselves.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **info) override {
    *info = NULL;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                                   UINT *) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override {
    *parent = NULL;
    if (!alive())
      return E_FAIL;
    if (list_)
      return client_object(owner_)->QueryInterface(__uuidof(IDispatch), (void **)parent);
    AccessibleObjectFromWindowFunction from_window = accessible_object_from_window();
    if (!from_window)
      return S_FALSE;
    return from_window(hwnd_, (DWORD)OBJID_WINDOW, __uuidof(IDispatch), (void **)parent);
  }

  HRESULT STDMETHODCALLTYPE get_accChildCount(long *count) override {
    *count = 0;
    if (!alive())
      return CO_E_OBJNOTCONNECTED;
    *count = children();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **object) override {
    *object = NULL;
    long id;
    if (!child_id(child, &id) || id == CHILDID_SELF)
      return E_INVALIDARG;
    Fl_Widget *widget = list_ ? NULL : element(id);
    if (widget && accessible_role(widget) == ACCESSIBLE_LIST)
      return list_object(owner_, widget)->QueryInterface(__uuidof(IDispatch), (void **)object);
    return S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override {
    *name = NULL;
    long id;
    if (!child_id(child, &id))
      return E_INVALIDARG;
    if (id == CHILDID_SELF)
      return give_text(list_ ? accessible_name(list_) : accessible_title(owner_->window), name);
    if (list_)
      return give_text(accessible_item_name(list_, id), name);
    return give_text(accessible_name(element(id)), name);
  }

  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override {
    *value = NULL;
    long id;
    if (!child_id(child, &id))
      return E_INVALIDARG;
    if (list_ || id == CHILDID_SELF)
      return S_FALSE;
    return give_text(accessible_value(element(id)), value);
  }

  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *description) override {
    *description = NULL;
    long id;
    if (!child_id(child, &id))
      return E_INVALIDARG;
    if (id == CHILDID_SELF)
      return list_ ? give_text(accessible_description(list_), description) : S_FALSE;
    return list_ ? S_FALSE : give_text(accessible_description(element(id)), description);
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override {
    VariantInit(role);
    long id;
    if (!child_id(child, &id))
      return E_INVALIDARG;
    if (id == CHILDID_SELF)
      set_int(role, list_ ? ACCESSIBLE_LIST : ACCESSIBLE_CLIENT);
    else
      set_int(role, list_ ? accessible_item_role(list_) : accessible_role(element(id)));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *bits) override {
    VariantInit(bits);
    long id;
    if (!child_id(child, &id))
      return E_INVALIDARG;
    if (id == CHILDID_SELF)
      set_int(bits, list_ ? accessible_state(list_) : ACCESSIBLE_FOCUSABLE);
    else
      set_int(bits, list_ ? accessible_item_state(list_, id) : accessible_state(element(id)));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR *help) override {
    *help = NULL;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT, long *topic) override {
    *file = NULL;
    *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR *shortcut) override {
    *shortcut = NULL;
    return S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *focus) override {
    VariantInit(focus);
    if (!alive())
      return CO_E_OBJNOTCONNECTED;
    Fl_Widget *focused = Fl::focus();
    if (list_) {
      if (focused != list_)
        return S_FALSE;
      set_int(focus, accessible_current_item(list_));
      return S_OK;
    }
    long id = element_id(focused);
    if (!id)
      return S_FALSE;
    return give_child(id, focus);
  }

  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *selection) override {
    VariantInit(selection);
    if (!alive())
      return CO_E_OBJNOTCONNECTED;
    int line = list_ ? accessible_current_item(list_) : 0;
    if (!line)
      return S_FALSE;
    set_int(selection, line);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *action) override {
    *action = NULL;
    long id;
    if (!child_id(child, &id))
      return E_INVALIDARG;
    if (id == CHILDID_SELF)
      return S_FALSE;
    return give_literal(list_ ? accessible_action(list_, id) : accessible_action(element(id), 0),
                        action);
  }

  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    long id;
    if (!child_id(child, &id))
      return E_INVALIDARG;
    Fl_Widget *widget = list_ ? list_ : element(id);
    int line = list_ ? id : 0;
    if (!widget)
      return E_INVALIDARG;
    if (flags & SELFLAG_TAKEFOCUS)
      PostMessageW(hwnd_, focus_message, (WPARAM)widget, line);
    // Selecting a folder line chooses that folder, as its click does.
    if ((flags & SELFLAG_TAKESELECTION) && list_ &&
        accessible_item_role(list_) == ACCESSIBLE_LIST_ITEM)
      PostMessageW(hwnd_, action_message, (WPARAM)widget, line);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accLocation(long *left, long *top, long *width, long *height,
                                        VARIANT child) override {
    long id;
    if (!child_id(child, &id) || !alive())
      return E_INVALIDARG;
    Fl_Widget *widget = list_ ? list_ : element(id);
    int x = 0, y = 0, w = owner_->window->w(), h = owner_->window->h();
    if (widget)
      x = widget->x(), y = widget->y(), w = widget->w(), h = widget->h();
    if (list_ && id != CHILDID_SELF)
      accessible_item_box(list_, id, &x, &y, &w, &h); // the list's own box when unknown
    to_screen(owner_, x, y, w, h, left, top, width, height);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT *end) override {
    VariantInit(end);
    long id;
    if (!child_id(start, &id))
      return E_INVALIDARG;
    long count = children(), to = 0;
    switch (direction) {
    case NAVDIR_FIRSTCHILD:
      to = id == CHILDID_SELF ? 1 : 0;
      break;
    case NAVDIR_LASTCHILD:
      to = id == CHILDID_SELF ? count : 0;
      break;
    case NAVDIR_NEXT:
    case NAVDIR_DOWN:
    case NAVDIR_RIGHT:
      to = id == CHILDID_SELF ? 0 : id + 1;
      break;
    case NAVDIR_PREVIOUS:
    case NAVDIR_UP:
    case NAVDIR_LEFT:
      to = id == CHILDID_SELF ? 0 : id - 1;
      break;
    default:
      return E_INVALIDARG;
    }
    if (to < 1 || to > count)
      return S_FALSE;
    return give_child(to, end);
  }

  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT *child) override {
    VariantInit(child);
    if (!alive())
      return E_FAIL;
    POINT origin = {0, 0};
    ClientToScreen(hwnd_, &origin);
    float scale = Fl::screen_scale(owner_->window->screen_num());
    int x = (int)((left - origin.x) / scale), y = (int)((top - origin.y) / scale);
    if (list_)
      return hit_line(x, y, child);
    if (x < 0 || y < 0 || x >= owner_->window->w() || y >= owner_->window->h())
      return S_FALSE;
    for (long id = children(); id >= 1; id--) {
      Fl_Widget *widget = element(id);
      if (x >= widget->x() && x < widget->x() + widget->w() && y >= widget->y() &&
          y < widget->y() + widget->h())
        return give_child(id, child);
    }
    set_int(child, CHILDID_SELF);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    long id;
    if (!child_id(child, &id) || id == CHILDID_SELF)
      return E_INVALIDARG;
    Fl_Widget *widget = list_ ? list_ : element(id);
    int line = list_ ? id : 0;
    if (!accessible_action(widget, line))
      return DISP_E_MEMBERNOTFOUND;
    PostMessageW(hwnd_, action_message, (WPARAM)widget, line);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
  ~AccessibleObject() {}

  // @returns true while the native window it was made for lives (a window
  // shown again gets new objects)
  bool alive() { return hwnd_ && owner_->hwnd == hwnd_; }

  // @returns the number of children: lines of the list, or elements
  long children() {
    if (list_)
      return accessible_items(list_);
    Fl_Widget *elements[ACCESSIBLE_MAX_ELEMENTS];
    return accessible_elements(owner_->window, elements, ACCESSIBLE_MAX_ELEMENTS);
  }

  // @returns element `id` (from 1) of the window, or null
  Fl_Widget *element(long id) {
    Fl_Widget *elements[ACCESSIBLE_MAX_ELEMENTS];
    int count = accessible_elements(owner_->window, elements, ACCESSIBLE_MAX_ELEMENTS);
    return id >= 1 && id <= count ? elements[id - 1] : NULL;
  }

  // @returns the child number of `widget` among the window's elements, or 0
  long element_id(Fl_Widget *widget) {
    Fl_Widget *elements[ACCESSIBLE_MAX_ELEMENTS];
    int count = accessible_elements(owner_->window, elements, ACCESSIBLE_MAX_ELEMENTS);
    for (int i = 0; widget && i < count; i++)
      if (elements[i] == widget)
        return i + 1;
    return 0;
  }

  // Reads a child number from `child`. @returns true if it names this
  // object or one of its children
  bool child_id(VARIANT child, long *id) {
    if (child.vt != VT_I4 || !alive())
      return false;
    *id = child.lVal;
    return *id == CHILDID_SELF || (*id >= 1 && *id <= children());
  }

  // Child `id` as clients take it: a list as its object, else its number.
  HRESULT give_child(long id, VARIANT *out) {
    Fl_Widget *widget = list_ ? NULL : element(id);
    if (widget && accessible_role(widget) == ACCESSIBLE_LIST) {
      out->vt = VT_DISPATCH;
      return list_object(owner_, widget)
          ->QueryInterface(__uuidof(IDispatch), (void **)&out->pdispVal);
    }
    set_int(out, id);
    return S_OK;
  }

  // The line of the list under (x, y) in window coordinates.
  HRESULT hit_line(int x, int y, VARIANT *child) {
    if (x < list_->x() || y < list_->y() || x >= list_->x() + list_->w() ||
        y >= list_->y() + list_->h())
      return S_FALSE;
    for (int line = 1; line <= accessible_items(list_); line++) {
      int lx, ly, lw, lh;
      if (accessible_item_box(list_, line, &lx, &ly, &lw, &lh) && x >= lx && x < lx + lw &&
          y >= ly && y < ly + lh) {
        set_int(child, line);
        return S_OK;
      }
    }
    set_int(child, CHILDID_SELF);
    return S_OK;
  }

  AccessibleWindow *owner_; // the window this object belongs to
  HWND hwnd_;               // the native window it was made for: it answers while that lives
  Fl_Widget *list_;         // the list this object is, or null for the client area
  LONG references_;         // COM references, the window's own among them
};

static AccessibleObject *client_object(AccessibleWindow *owner) {
  if (!owner->client)
    owner->client = new AccessibleObject(owner, NULL);
  return owner->client;
}

static AccessibleObject *list_object(AccessibleWindow *owner, Fl_Widget *list) {
  int free_slot = -1;
  for (int i = 0; i < MAX_LISTS; i++) {
    if (owner->list_widgets[i] == list)
      return owner->lists[i];
    if (!owner->lists[i] && free_slot < 0)
      free_slot = i;
  }
  AccessibleObject *object = new AccessibleObject(owner, list);
  if (free_slot >= 0) {
    owner->list_widgets[free_slot] = list;
    owner->lists[free_slot] = object;
  }
  return object; // a fifth list would leak one object per request; the wizard has two
}

// Cuts every client off the window's objects: a client of a closed window
// gets RPC_E_DISCONNECTED instead of waiting.
static void disconnect(AccessibleWindow *owner) {
  AccessibleObject **objects[MAX_LISTS + 1] = {&owner->client};
  for (int i = 0; i < MAX_LISTS; i++)
    objects[i + 1] = &owner->lists[i];
  for (AccessibleObject **object : objects) {
    if (!*object)
      continue;
    CoDisconnectObject(*object, 0);
    (*object)->Release();
    *object = NULL;
  }
  memset(owner->list_widgets, 0, sizeof owner->list_widgets);
  owner->hwnd = NULL;
}

static AccessibleWindow *window_of(HWND hwnd) {
  for (AccessibleWindow &owner : windows)
    if (owner.hwnd == hwnd)
      return &owner;
  return NULL;
}

static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  AccessibleWindow *owner = window_of(hwnd);
  if (!owner)
    return DefWindowProcW(hwnd, message, wparam, lparam);
  WNDPROC original = owner->original;
  if (message == action_message) {
    accessible_do_action((Fl_Widget *)wparam, (int)lparam);
    return 0;
  }
  if (message == focus_message) {
    accessible_take_focus((Fl_Widget *)wparam, (int)lparam);
    return 0;
  }
  if (message == WM_GETOBJECT) {
    LONG id = (LONG)(DWORD)lparam;
    LresultFromObjectFunction from_object = lresult_from_object();
    Fl_Widget *elements[ACCESSIBLE_MAX_ELEMENTS];
    int count = accessible_elements(owner->window, elements, ACCESSIBLE_MAX_ELEMENTS);
    if (from_object && id == OBJID_CLIENT)
      return from_object(__uuidof(IAccessible), wparam, client_object(owner));
    // A list's object ID is its child number, as its events name it.
    if (from_object && id >= 1 && id <= count &&
        accessible_role(elements[id - 1]) == ACCESSIBLE_LIST)
      return from_object(__uuidof(IAccessible), wparam, list_object(owner, elements[id - 1]));
  }
  if (message == WM_DESTROY) {
    // The window's last messages go to the toolkit's procedure directly.
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)original);
    disconnect(owner);
  }
  return CallWindowProcW(original, hwnd, message, wparam, lparam);
}

// A string's hash, to tell a change.
static unsigned text_hash(char *text) {
  unsigned hash = 2166136261u;
  for (const char *c = text ? text : ""; *c; c++)
    hash = (hash ^ (unsigned char)*c) * 16777619u;
  hash ^= text ? 0 : 1;
  free(text);
  return hash;
}

// The element `widget` as readers are told of it now.
static ToldElement look_at(Fl_Widget *widget) {
  ToldElement now = {widget, accessible_state(widget) & ~ACCESSIBLE_FOCUSED, 0, 0, 0, 0, 0, 0};
  now.name = text_hash(accessible_name(widget));
  now.description = text_hash(accessible_description(widget));
  now.value = text_hash(accessible_value(widget));
  if (Fl_Progress *bar = dynamic_cast<Fl_Progress *>(widget))
    now.raw = bar->value();
  if (accessible_role(widget) == ACCESSIBLE_LIST) {
    now.current = accessible_current_item(widget);
    for (int line = 1; line <= accessible_items(widget) && line <= TICKS_TOLD; line++)
      if (accessible_item_state(widget, line) & ACCESSIBLE_CHECKED)
        now.ticks |= 1ull << (line - 1);
  }
  return now;
}

static void notify(AccessibleWindow *owner, DWORD event, LONG object, LONG child) {
  NotifyWinEvent(event, owner->hwnd, object, child);
}

// Tells the readers where the focus is, when it is among `elements`: on a
// list's current line, or on the element.
static void tell_focus(AccessibleWindow *owner, Fl_Widget **elements, int count) {
  for (int i = 0; i < count; i++) {
    if (elements[i] != Fl::focus())
      continue;
    int line =
        accessible_role(elements[i]) == ACCESSIBLE_LIST ? accessible_current_item(elements[i]) : 0;
    if (line)
      notify(owner, EVENT_OBJECT_FOCUS, i + 1, line);
    else
      notify(owner, EVENT_OBJECT_FOCUS, OBJID_CLIENT, i + 1);
  }
}

// @returns the index of `widget` among the told elements, or -1
static int told_index(const Told *told, Fl_Widget *widget) {
  for (int i = 0; i < told->count; i++)
    if (told->elements[i].widget == widget)
      return i;
  return -1;
}

// Sends the events for what changed in one element since the readers were
// told of it: its state, value, name, and a list's ticks and current line.
// `quiet_texts`: the progress moves within a whole percentage, and a text
// that changed (the file name) waits for the next percentage.
static void tell_element(AccessibleWindow *owner, LONG id, ToldElement *now, const ToldElement *was,
                         bool quiet_texts) {
  if (now->state != was->state)
    notify(owner, EVENT_OBJECT_STATECHANGE, OBJID_CLIENT, id);
  if (now->value != was->value)
    notify(owner, EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, id);
  if (now->name != was->name) {
    if (quiet_texts && accessible_role(now->widget) == ACCESSIBLE_STATIC_TEXT)
      now->name = was->name;
    else
      notify(owner, EVENT_OBJECT_NAMECHANGE, OBJID_CLIENT, id);
  }
  if (now->description != was->description)
    notify(owner, EVENT_OBJECT_DESCRIPTIONCHANGE, OBJID_CLIENT, id);
  for (int line = 1; line <= TICKS_TOLD; line++)
    if ((now->ticks ^ was->ticks) & (1ull << (line - 1)))
      notify(owner, EVENT_OBJECT_STATECHANGE, id, line);
  if (now->current != was->current && now->current)
    notify(owner, EVENT_OBJECT_SELECTION, id, now->current);
}

// Compares what one window shows with what its readers were last told,
// sends the events for the differences and remembers what they now know.
static void tell_window(AccessibleWindow *owner) {
  Told *told = &owner->told;
  Fl_Widget *elements[ACCESSIBLE_MAX_ELEMENTS];
  int count = accessible_elements(owner->window, elements, ACCESSIBLE_MAX_ELEMENTS);
  Fl_Widget *shown = count ? elements[0]->parent() : NULL;
  Fl_Widget *focus = NULL;
  ToldElement now[ACCESSIBLE_MAX_ELEMENTS];
  for (int i = 0; i < count; i++) {
    now[i] = look_at(elements[i]);
    if (elements[i] == Fl::focus())
      focus = elements[i];
  }
  if (shown != told->shown) {
    // Another page: its title is the client area's name.
    notify(owner, EVENT_OBJECT_NAMECHANGE, OBJID_CLIENT, CHILDID_SELF);
    notify(owner, EVENT_OBJECT_REORDER, OBJID_CLIENT, CHILDID_SELF);
    tell_focus(owner, elements, count);
  } else {
    bool quiet_texts = false;
    bool focus_moved = focus != told->focus;
    bool reordered = count != told->count;
    for (int i = 0; i < count; i++) {
      int was = told_index(told, elements[i]);
      reordered |= was != i;
      if (was >= 0 && dynamic_cast<Fl_Progress *>(elements[i]) &&
          now[i].raw != told->elements[was].raw && now[i].value == told->elements[was].value)
        quiet_texts = true;
    }
    if (reordered)
      notify(owner, EVENT_OBJECT_REORDER, OBJID_CLIENT, CHILDID_SELF);
    for (int i = 0; i < count; i++) {
      int was = told_index(told, elements[i]);
      if (was < 0) {
        notify(owner, EVENT_OBJECT_SHOW, OBJID_CLIENT, i + 1);
        continue;
      }
      tell_element(owner, i + 1, &now[i], &told->elements[was], quiet_texts);
      focus_moved |= focus == elements[i] && now[i].current != told->elements[was].current;
    }
    if (focus_moved)
      tell_focus(owner, elements, count);
  }
  told->shown = shown;
  told->focus = focus;
  told->count = count;
  memcpy(told->elements, now, count * sizeof now[0]);
}

// Runs after each pass of the event loop.
static void tell_changes(void *) {
  for (AccessibleWindow &owner : windows)
    if (owner.hwnd)
      tell_window(&owner);
}

void accessible_window(Fl_Window *window) {
  HWND hwnd = fl_xid(window);
  if (!hwnd || window_of(hwnd))
    return;
  AccessibleWindow *slot = NULL;
  for (AccessibleWindow &owner : windows)
    if (owner.window == window || (!slot && !owner.window))
      slot = &owner;
  if (!slot)
    return;
  if (slot->hwnd)
    disconnect(slot);
  if (!action_message) {
    action_message = RegisterWindowMessageW(L"PellixkitAccessibleAction");
    focus_message = RegisterWindowMessageW(L"PellixkitAccessibleFocus");
    Fl::add_check(tell_changes, NULL);
  }
  memset(&slot->told, 0, sizeof slot->told);
  slot->window = window;
  slot->hwnd = hwnd;
  slot->original = (WNDPROC)SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)window_procedure);
}
