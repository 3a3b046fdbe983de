// accessibility_client.cc -- the running wizard as a screen reader finds it
//
// From another process, as NVDA or Narrator do: takes the wizard's window
// (titled "Pellixkit 1.27 Installer") by AccessibleObjectFromWindow,
// hooks its events with an out-of-context SetWinEventHook (process 0, so
// Wine delivers them; filtered by window), and walks the six pages by
// accDoDefaultAction alone: Next, Skip Driver Install, Next, the library
// named on the command line ticked off, Next, Install, Done. On each page
// it prints the tree it reads (role, name, states, value; a list's lines)
// and checks the page's title, its buttons with their states, the path
// menu's folder, the help window ("?", read, closed by "Ok"), the
// libraries' ticks, the progress moving and "Finished"; at the end, the
// events it received, in any order. Every control of every page must have
// a name; the folder page's Next and folder list must have its reason line
// as description; the finished page's picture its text as name.
// With --reason it walks to the folder page only, selects the folder list's
// line LINE ("-": none), checks the reason read there and ends the wizard
// with Cancel. With --uninstaller it reads the uninstaller's window
// instead (titled "Remove Pellixkit 1.27"): the question naming FOLDER,
// Remove and Cancel (the focused default), then Remove pressed, the
// outcome read, Close pressed and the window gone.
// Usage: accessibility_client.exe FOLDER LIBRARY
//        accessibility_client.exe --reason LINE REASON
//        accessibility_client.exe --uninstaller FOLDER
//   FOLDER: the folder the path menu must show, as the wizard shows it
//   LIBRARY: the library to tick off
//   REASON: the folder page's reason line for the folder it proposed
// Exit status: 0 when every check passed, 1 if not (each failure printed).

#include <windows.h>

#include <oleacc.h>
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

static const wchar_t *TITLE = L"Pellixkit 1.27 Installer"; // the window read
static const DWORD WAIT_MS = 60000;                        // bound of every wait for the wizard
// What the finished page's picture says, and the folder page's reason for
// the sample Arduino 1.6.7.
static const char FINISHED_PICTURE[] =
    "Pellixkit 1.27 is installed. Start Arduino, then choose your Pellix board in Tools > Board.";
static const char SAMPLE_REASON[] = "Arduino 1.6.7 found: Next installs Pellixkit 1.27 here.";

static int failures;
static HWND wizard;

static void fail(const char *what, const std::string &detail = "") {
  printf("FAIL: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  fflush(stdout);
  failures++;
}

// One event received: its kind, object and child.
struct Event {
  DWORD event; // EVENT_OBJECT_...
  LONG object; // OBJID_CLIENT, or a list's child number
  LONG child;  // CHILDID_SELF or a child number
};
static std::vector<Event> events;

static IAccessible *client;
static LONG progress_id;               // the progress bar's child number while it is read
static std::set<std::string> progress; // its values, read as each change is told

static std::string utf8(BSTR text);
static VARIANT child_variant(LONG id);

static void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                              DWORD) {
  if (hwnd != wizard)
    return;
  events.push_back({event, object, child});
  // Read at once, while the install goes on.
  BSTR value = NULL;
  if (progress_id && event == EVENT_OBJECT_VALUECHANGE && object == OBJID_CLIENT &&
      child == progress_id && client->get_accValue(child_variant(child), &value) == S_OK)
    progress.insert(utf8(value));
}

// Handles what is pending (the hook's events among it) for `ms` milliseconds.
static void pump(DWORD ms) {
  DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  } while (GetTickCount() - start < ms);
}

static std::string utf8(BSTR text) {
  if (!text)
    return "";
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  if (size > 1)
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, NULL, NULL);
  SysFreeString(text);
  return out;
}

static VARIANT child_variant(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// One child as read: role, name, states and value; a list's lines below it.
struct Node {
  IAccessible *object;     // the object holding it (the client area or a list)
  LONG id;                 // its child number there, CHILDID_SELF for a list object
  long role;               // ROLE_SYSTEM_...
  std::string name;        // accName
  long state;              // STATE_SYSTEM_... bits
  std::string value;       // accValue
  std::string description; // accDescription
  std::vector<Node> lines; // a list's lines
};

static Node read_node(IAccessible *object, LONG id) {
  Node node = {object, id, 0, "", 0, "", "", {}};
  VARIANT child = child_variant(id), out;
  BSTR text = NULL;
  if (object->get_accName(child, &text) == S_OK)
    node.name = utf8(text);
  text = NULL;
  if (object->get_accValue(child, &text) == S_OK)
    node.value = utf8(text);
  text = NULL;
  if (object->get_accDescription(child, &text) == S_OK)
    node.description = utf8(text);
  VariantInit(&out);
  if (object->get_accRole(child, &out) == S_OK && out.vt == VT_I4)
    node.role = out.lVal;
  VariantInit(&out);
  if (object->get_accState(child, &out) == S_OK && out.vt == VT_I4)
    node.state = out.lVal;
  return node;
}

// A page as read now from `root`, a window's client area: its title (the
// client area's name) and children.
struct Page {
  std::string title;       // the client area's name
  std::vector<Node> nodes; // its children, in order
};

static Page read_page(IAccessible *root) {
  Page page;
  VARIANT self = child_variant(CHILDID_SELF);
  BSTR text = NULL;
  if (root->get_accName(self, &text) == S_OK)
    page.title = utf8(text);
  long count = 0;
  root->get_accChildCount(&count);
  for (LONG id = 1; id <= count; id++) {
    IDispatch *dispatch = NULL;
    IAccessible *list = NULL;
    if (root->get_accChild(child_variant(id), &dispatch) == S_OK && dispatch &&
        dispatch->QueryInterface(__uuidof(IAccessible), (void **)&list) == S_OK) {
      Node node = read_node(list, CHILDID_SELF);
      long lines = 0;
      list->get_accChildCount(&lines);
      for (LONG line = 1; line <= lines; line++)
        node.lines.push_back(read_node(list, line));
      page.nodes.push_back(node);
    } else {
      page.nodes.push_back(read_node(root, id));
    }
    if (dispatch)
      dispatch->Release();
  }
  return page;
}

static std::string describe(const Node &node) {
  char states[64];
  snprintf(states, sizeof states, "%s%s%s%s%s",
           node.state & STATE_SYSTEM_UNAVAILABLE ? " unavailable" : "",
           node.state & STATE_SYSTEM_CHECKED ? " checked" : "",
           node.state & STATE_SYSTEM_FOCUSED ? " focused" : "",
           node.state & STATE_SYSTEM_DEFAULT ? " default" : "",
           node.state & STATE_SYSTEM_SELECTED ? " selected" : "");
  char role[16];
  snprintf(role, sizeof role, "role 0x%lx", node.role);
  std::string line = std::string(role) + " \"" + node.name + "\"" + states;
  if (!node.value.empty())
    line += " value \"" + node.value + "\"";
  if (!node.description.empty())
    line += " description \"" + node.description + "\"";
  return line;
}

static void print_page(const Page &page) {
  printf("page \"%s\"\n", page.title.c_str());
  for (const Node &node : page.nodes) {
    printf("  %s\n", describe(node).c_str());
    for (const Node &line : node.lines)
      printf("    %s\n", describe(line).c_str());
  }
  fflush(stdout);
}

// @returns the first child of `role` named `name` (any name when null), or null
static const Node *find(const Page &page, long role, const char *name) {
  for (const Node &node : page.nodes)
    if (node.role == role && (!name || node.name == name))
      return &node;
  return NULL;
}

// The buttons of a page, each "name:usable" or "name:unavailable", in order.
static std::string buttons(const Page &page) {
  std::string list;
  for (const Node &node : page.nodes)
    if (node.role == ROLE_SYSTEM_PUSHBUTTON)
      list += (list.empty() ? "" : " ") + node.name +
              (node.state & STATE_SYSTEM_UNAVAILABLE ? ":unavailable" : ":usable");
  return list;
}

static void expect_buttons(const Page &page, const char *want) {
  if (buttons(page) != want)
    fail("the buttons of the page", page.title + ": " + buttons(page) + ", want " + want);
}

// Every control of the page and every line of its lists has a name.
static void expect_named(const Page &page) {
  static const long controls[] = {ROLE_SYSTEM_PUSHBUTTON,  ROLE_SYSTEM_RADIOBUTTON,
                                  ROLE_SYSTEM_COMBOBOX,    ROLE_SYSTEM_LIST,
                                  ROLE_SYSTEM_PROGRESSBAR, ROLE_SYSTEM_GRAPHIC};
  for (const Node &node : page.nodes) {
    for (long role : controls)
      if (node.role == role && node.name.empty())
        fail("a control without a name", page.title + ": " + describe(node));
    for (const Node &line : node.lines)
      if (line.name.empty())
        fail("a list line without a name", page.title);
  }
}

// The folder page's Next and folder list are described by its reason
// line, which is read as a text of its own.
static void expect_reason(const Page &page, const char *reason) {
  const Node *next = find(page, ROLE_SYSTEM_PUSHBUTTON, "Next");
  const Node *list = find(page, ROLE_SYSTEM_LIST, NULL);
  if (!next || next->description != reason)
    fail("Next's description", next ? next->description : "no Next");
  if (!list || list->description != reason)
    fail("the folder list's description", list ? list->description : "no list");
  if (!find(page, ROLE_SYSTEM_STATICTEXT, reason))
    fail("the reason line is not read", reason);
}

// Waits until the page is titled `title` (or a title starting with it,
// when `start_only`) and its button `button` is usable, prints it and
// checks that its buttons are `want` (when given).
// @returns the page as read then; fails naming what never came
static Page wait_page(const std::string &title, const char *button, const char *want,
                      int start_only = 0) {
  DWORD start = GetTickCount();
  Page page;
  for (;;) {
    pump(50);
    page = read_page(client);
    const Node *node = find(page, ROLE_SYSTEM_PUSHBUTTON, button);
    size_t compared = start_only ? title.size() : std::string::npos;
    if (page.title.compare(0, compared, title) == 0 && node &&
        !(node->state & STATE_SYSTEM_UNAVAILABLE))
      break;
    if (GetTickCount() - start >= WAIT_MS) {
      print_page(page);
      fail("the page never showed with its button usable", std::string(title) + ", " + button);
      return page;
    }
  }
  print_page(page);
  if (want)
    expect_buttons(page, want);
  expect_named(page);
  return page;
}

// The default action of `node` (a child of the client area or a list line).
static void press(const Node &node) {
  HRESULT result = node.object->accDoDefaultAction(child_variant(node.id));
  if (result != S_OK)
    fail("accDoDefaultAction", node.name);
}

static void press_button(const Page &page, const char *name) {
  const Node *node = find(page, ROLE_SYSTEM_PUSHBUTTON, name);
  if (node)
    press(*node);
  else
    fail("no button", name);
}

// @returns how many events of `event` on (object, child) came; child -1 for any
static int received(DWORD event, LONG object, LONG child) {
  int count = 0;
  for (const Event &e : events)
    if (e.event == event && e.object == object && (child < 0 || e.child == child))
      count++;
  return count;
}

// "?" opens the help window, a window of its own: its title, its log and
// "Ok" are read, "Ok" closes it, and its object then refuses at once.
static void read_help(const Page &folder_page) {
  press_button(folder_page, "?");
  HWND help = NULL;
  DWORD start = GetTickCount();
  while (!(help = FindWindowW(NULL, L"Pellixkit Help")) && GetTickCount() - start < WAIT_MS)
    pump(50);
  IAccessible *help_client = NULL;
  if (!help || AccessibleObjectFromWindow(help, OBJID_CLIENT, __uuidof(IAccessible),
                                          (void **)&help_client) != S_OK) {
    fail("the help window answers no IAccessible");
    return;
  }
  Page shown = read_page(help_client);
  print_page(shown);
  const Node *log = find(shown, ROLE_SYSTEM_TEXT, NULL);
  if (shown.title != "Supported Arduino Versions:" || !log || log->value.empty() ||
      !(log->state & STATE_SYSTEM_READONLY))
    fail("the help window's title and log", shown.title);
  expect_buttons(shown, "Ok:usable");
  press_button(shown, "Ok");
  start = GetTickCount();
  while (IsWindowVisible(help) && GetTickCount() - start < WAIT_MS)
    pump(50);
  long count = 0;
  HRESULT answer = help_client->get_accChildCount(&count);
  printf("the closed help window's object answers 0x%lx\n", (unsigned long)answer);
  if (SUCCEEDED(answer))
    fail("the closed help window's object still answers");
  help_client->Release();
}

// Waits for the wizard to end.
static void expect_wizard_gone(const char *after) {
  DWORD start = GetTickCount();
  while (IsWindow(wizard) && GetTickCount() - start < WAIT_MS)
    pump(50);
  if (IsWindow(wizard))
    fail("the wizard did not end after", after);
}

// From the welcome page to the folder page: Next, Skip Driver Install.
// @returns the driver page as read
static Page walk_to_folder_page(void) {
  Page page = wait_page("Pellixkit", "Next", "Back:unavailable Next:usable Cancel:usable");
  const Node *next = find(page, ROLE_SYSTEM_PUSHBUTTON, "Next");
  if (!next || !(next->state & STATE_SYSTEM_DEFAULT) || !(next->state & STATE_SYSTEM_FOCUSED))
    fail("\"Next\" on the welcome page is not the focused default button");
  press_button(page, "Next");
  page = wait_page("Virtual Serial Driver", "Skip Driver Install", NULL);
  if (!find(page, ROLE_SYSTEM_STATICTEXT, "Install support for USB Serial"))
    fail("the driver page's subtitle is not read");
  press_button(page, "Skip Driver Install");
  return page;
}

// --reason: the folder page's reason for the proposed folder, or for the
// folder list's line `line` once selected; then Cancel.
static void read_reason(const char *line, const char *reason) {
  walk_to_folder_page();
  Page page = wait_page("Select Arduino Folder", "?", NULL);
  if (strcmp(line, "-") != 0) {
    const Node *list = find(page, ROLE_SYSTEM_LIST, NULL);
    const Node *chosen = NULL;
    for (size_t i = 0; list && i < list->lines.size(); i++)
      if (list->lines[i].name == line)
        chosen = &list->lines[i];
    if (!chosen) {
      fail("no folder list line", line);
      return;
    }
    press(*chosen);
    DWORD start = GetTickCount();
    do {
      pump(50);
      page = read_page(client);
    } while (!find(page, ROLE_SYSTEM_STATICTEXT, reason) && GetTickCount() - start < WAIT_MS);
    print_page(page);
  }
  expect_reason(page, reason);
  press_button(page, "Cancel");
  expect_wizard_gone("Cancel");
}

// --uninstaller: the question, Remove, the outcome, Close.
static void read_uninstaller(const char *folder) {
  std::string shown = std::string("\"") + folder + "\"";
  Page page = wait_page("Remove Pellixkit 1.27 from " + shown + "?", "Cancel",
                        "Remove:usable Cancel:usable", 1);
  const Node *cancel = find(page, ROLE_SYSTEM_PUSHBUTTON, "Cancel");
  if (!cancel || !(cancel->state & STATE_SYSTEM_DEFAULT) || !(cancel->state & STATE_SYSTEM_FOCUSED))
    fail("\"Cancel\" is not the focused default button of the question");
  press_button(page, "Remove");
  page = wait_page("Pellixkit 1.27 was removed from " + shown + ".", "Close", "Close:usable", 1);
  const Node *close = find(page, ROLE_SYSTEM_PUSHBUTTON, "Close");
  if (!close || !(close->state & STATE_SYSTEM_FOCUSED))
    fail("\"Close\" does not have the focus on the outcome");
  press_button(page, "Close");
  expect_wizard_gone("Close");
}

int main(int argc, char **argv) {
  int reason_mode = argc == 4 && strcmp(argv[1], "--reason") == 0;
  int uninstaller_mode = argc == 3 && strcmp(argv[1], "--uninstaller") == 0;
  if (argc != 3 && !reason_mode) {
    fprintf(stderr, "usage: accessibility_client FOLDER LIBRARY\n"
                    "       accessibility_client --reason LINE REASON\n"
                    "       accessibility_client --uninstaller FOLDER\n");
    return 2;
  }
  if (uninstaller_mode)
    TITLE = L"Remove Pellixkit 1.27";
  const char *folder = argv[1], *library = argv[2];
  CoInitialize(NULL);
  DWORD start = GetTickCount();
  while (!(wizard = FindWindowW(NULL, TITLE)) && GetTickCount() - start < WAIT_MS)
    Sleep(50);
  if (!wizard) {
    fail("no window of the title looked for");
    return 1;
  }
  // Wine delivers another process's events only to a hook of every process.
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, NULL, on_event, 0, 0,
                                       WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  if (!hook)
    fail("SetWinEventHook");
  if (AccessibleObjectFromWindow(wizard, OBJID_CLIENT, __uuidof(IAccessible), (void **)&client) !=
          S_OK ||
      !client) {
    fail("the window answers no IAccessible");
    return 1;
  }

  if (reason_mode || uninstaller_mode) {
    if (reason_mode)
      read_reason(argv[2], argv[3]);
    else
      read_uninstaller(argv[2]);
    client->Release();
    if (hook)
      UnhookWinEvent(hook);
    printf("%s\n", failures ? "accessibility: FAILED" : "accessibility: all checks passed");
    return failures ? 1 : 0;
  }

  // Welcome, then the driver skipped.
  Page page = walk_to_folder_page();

  // Folder: the proposed folder in the path menu, the reason for Next.
  page =
      wait_page("Select Arduino Folder", "Next", "Back:usable Next:usable ?:usable Cancel:usable");
  expect_reason(page, SAMPLE_REASON);
  // As Windows writes it, the folder's name in its case on disk.
  const Node *menu = find(page, ROLE_SYSTEM_COMBOBOX, NULL);
  if (!menu || menu->value != folder)
    fail("the path menu's value", menu ? menu->value : "no combo box");
  if (!find(page, ROLE_SYSTEM_LIST, NULL))
    fail("the folder list is not read");
  read_help(page);
  press_button(page, "Next");

  // Libraries: every one ticked; one ticked off.
  page = wait_page("Libraries to Install", "Next", "Back:usable Next:usable Cancel:usable");
  const Node *all = find(page, ROLE_SYSTEM_RADIOBUTTON, "All");
  if (!all || !(all->state & STATE_SYSTEM_CHECKED))
    fail("\"All\" is not read as on");
  const Node *list = find(page, ROLE_SYSTEM_LIST, NULL);
  const Node *ticked_off = NULL;
  LONG list_id = 0;
  for (size_t i = 0; list && i < page.nodes.size(); i++)
    if (&page.nodes[i] == list)
      list_id = (LONG)i + 1;
  for (const Node *line = list ? list->lines.data() : NULL;
       list && line < list->lines.data() + list->lines.size(); line++) {
    if (line->role != ROLE_SYSTEM_CHECKBUTTON || !(line->state & STATE_SYSTEM_CHECKED))
      fail("a library is not read as a ticked check button", line->name);
    if (line->name == library)
      ticked_off = line;
  }
  if (!ticked_off) {
    fail("no library named", library);
    return 1;
  }
  LONG tick_line = ticked_off->id; // the page read next replaces the node
  press(*ticked_off);
  start = GetTickCount();
  do {
    pump(50);
    page = read_page(client);
    list = find(page, ROLE_SYSTEM_LIST, NULL);
  } while (list && list->lines.size() >= (size_t)tick_line &&
           (list->lines[tick_line - 1].state & STATE_SYSTEM_CHECKED) &&
           GetTickCount() - start < WAIT_MS);
  print_page(page);
  if (!list || list->lines.size() < (size_t)tick_line ||
      (list->lines[tick_line - 1].state & STATE_SYSTEM_CHECKED))
    fail("the library was not ticked off", library);
  all = find(page, ROLE_SYSTEM_RADIOBUTTON, "All");
  if (!all || (all->state & STATE_SYSTEM_CHECKED))
    fail("\"All\" is still on with a library ticked off");
  press_button(page, "Next");

  // Copy: the progress read as it moves, up to the finished page.
  page = wait_page("Copy Files To Arduino Folder", "Install",
                   "Back:usable Install:usable Cancel:usable");
  const Node *bar = find(page, ROLE_SYSTEM_PROGRESSBAR, NULL);
  if (!bar || bar->value != "0%")
    fail("the progress bar does not read 0% before the install", bar ? bar->value : "none");
  LONG bar_id = bar ? bar->id : 0;
  progress_id = bar_id;
  press_button(page, "Install");
  // Only the hook's reads while the install runs: nothing else calls in.
  BSTR title = NULL;
  start = GetTickCount();
  do {
    pump(10);
    title = NULL;
    client->get_accName(child_variant(CHILDID_SELF), &title);
  } while (utf8(title) != "Finished" && GetTickCount() - start < WAIT_MS);
  progress_id = 0;
  std::string read;
  for (const std::string &value : progress)
    read += value + " ";
  printf("progress read: %s\n", read.c_str());
  if (progress.size() < 2)
    fail("the progress was not read moving", read);

  // Finished.
  page = wait_page("Finished", "Done", "Back:unavailable Next:unavailable Done:usable");
  const Node *done = find(page, ROLE_SYSTEM_PUSHBUTTON, "Done");
  if (!done || !(done->state & STATE_SYSTEM_FOCUSED))
    fail("\"Done\" does not have the focus on the finished page");
  if (!find(page, ROLE_SYSTEM_GRAPHIC, FINISHED_PICTURE))
    fail("the finished page's picture is not read with its text");
  if (!find(page, ROLE_SYSTEM_STATICTEXT, "USB serial driver: skipped"))
    fail("the finished page does not say that the driver was skipped");
  pump(200); // the last events of the page
  // The events, in any order: the six pages' titles, the focus, the
  // progress, the library's tick and the buttons that became usable.
  struct Want {
    const char *what; // what the events tell, for the report
    DWORD event;      // EVENT_OBJECT_...
    LONG object;      // OBJID_CLIENT, or the list's child number
    LONG child;       // the child, -1 for any
    int at_least;     // how many must have come
  } wants[] = {
      {"a page's title", EVENT_OBJECT_NAMECHANGE, OBJID_CLIENT, CHILDID_SELF, 5},
      {"the focus", EVENT_OBJECT_FOCUS, OBJID_CLIENT, -1, 5},
      {"the progress", EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, bar_id, 2},
      {"the library's tick", EVENT_OBJECT_STATECHANGE, list_id, tick_line, 1},
      {"a button's state", EVENT_OBJECT_STATECHANGE, OBJID_CLIENT, -1, 1},
  };
  for (const Want &want : wants) {
    int count = received(want.event, want.object, want.child);
    printf("events: %s %d\n", want.what, count);
    if (count < want.at_least)
      fail("too few events of", want.what);
  }
  press_button(page, "Done");
  expect_wizard_gone("Done");
  // A closed window's object refuses at once instead of hanging.
  long count = 0;
  if (client->get_accChildCount(&count) == S_OK)
    fail("the closed window's object still answers");
  client->Release();
  if (hook)
    UnhookWinEvent(hook);
  printf("%s\n", failures ? "accessibility: FAILED" : "accessibility: all checks passed");
  return failures ? 1 : 0;
}
