// The wizard's control table: every control of every page where it stands
// on the design surface, with its text, font, colour and first state, in
// the order the controls are made.
#include "app/installation_driver.h"
#include "app/wizard_model.h"
#include "net/download_list.h"

namespace kestrova::app {

namespace {

using K = ControlKind;
using G = ControlGroup;
using A = WizardAction;

// Fields in order: face, size, weight, italic. kEditFont holds the same values as this one but is
// a constant of its own, so changing the labels' font leaves the edit fields as they are.
constexpr FontStyle kLabelFont{"Tahoma", 12, kRegularWeight, false};
constexpr FontStyle kBoldFont{"Tahoma", 12, kBoldWeight, false};
constexpr FontStyle kItalicFont{"Tahoma", 12, kRegularWeight, true};
constexpr FontStyle kButtonFont{"Tahoma", 11, kRegularWeight, false};
constexpr FontStyle kEditFont{"Tahoma", 12, kRegularWeight, false};
/// The window system's own font of the control kind.
constexpr FontStyle kOwnFont{};
/// The proxy fields' background while the proxy box is off.
constexpr Colour kEditDisabledBackground{0xc0, 0xc0, 0xc0};

// Sets only what every row needs; the other fields keep ControlRow's defaults until a helper or
// MakeTable changes them. NAME is also the key other code finds the control by: the flow asks for
// "Progress" and "Memo4" as text, so a renamed row must be renamed there too.
ControlRow Make(K kind, const char* name, G group, Rect rect) {
  ControlRow row;
  row.kind = kind;
  row.name = name;
  row.group = group;
  row.rect = rect;
  return row;
}

// The rectangle has no width or height because fitsText leaves the size to the text. A label that
// needs a fixed box goes through Placed afterwards.
ControlRow Label(const char* name, G group, int x, int y, const char* text,
                 const FontStyle& font = kLabelFont) {
  ControlRow row = Make(K::Label, name, group, {x, y, 0, 0});
  row.fitsText = true;
  row.text = text;
  row.font = font;
  row.colour = kWhite;
  return row;
}

// The row carries no text: the words beside a box are a Label row of their own, and a press on
// them reaches the box only if that label has an action, as Label1 and lblRun do.
ControlRow Tick(const char* name, G group, Rect rect, bool ticked, A action = A::None) {
  ControlRow row = Make(K::TickBox, name, group, rect);
  row.font = kOwnFont;
  row.ticked = ticked;
  row.action = action;
  return row;
}

// Every button is 75 × 25 and belongs to the Frame group, even those that serve a single page.
// Mind the order of the trailing flags: glow, visible, enabled. "false, false" gives a hidden
// button that is still enabled; a third false disables it too.
ControlRow Button(const char* name, const char* text, int x, int y, A action, bool glow = false,
                  bool visible = true, bool enabled = true) {
  ControlRow row = Make(glow ? K::GlowButton : K::Button, name, G::Frame, {x, y, 75, 25});
  row.text = text;
  row.font = kButtonFont;
  row.action = action;
  row.visible = visible;
  row.enabled = enabled;
  return row;
}

// An empty BACKGROUND means the row asks for no colour of its own.
ControlRow Edit(const char* name, G group, Rect rect, std::optional<Colour> background,
                bool enabled, const char* toolTip) {
  ControlRow row = Make(K::Edit, name, group, rect);
  row.font = kEditFont;
  row.colour = background;
  row.enabled = enabled;
  row.toolTip = toolTip;
  return row;
}

// KIND comes from the caller because a picture may be plain decoration or a PictureButton, which
// is given an action.
ControlRow Picture(K kind, const char* name, G group, Rect rect, PictureId picture,
                   A action = A::None) {
  ControlRow row = Make(kind, name, group, rect);
  row.picture = picture;
  row.action = action;
  return row;
}

// Both lists get this same rectangle, so they cover each other exactly and only one can be of use
// at a time. HEADERACTION is for a press on the column header, ACTION for one on a row.
ControlRow List(const char* name, std::vector<ListColumn> columns, A action,
                A headerAction = A::None, bool hasMenu = false) {
  // Hidden until its page places it.
  ControlRow row = Make(K::List, name, G::Frame, {95, 71, 506, 147});
  row.font = kButtonFont;
  row.visible = false;
  row.columns = std::move(columns);
  row.action = action;
  row.headerAction = headerAction;
  row.hasMenu = hasMenu;
  return row;
}

// Works on its own copy of ROW. Clearing fitsText is what makes RECT's size count; the position
// given to Label is overwritten, so a placed label is moved by changing RECT here, not Label's x
// and y.
ControlRow Placed(ControlRow row, Rect rect, bool visible = true) {
  row.fitsText = false;
  row.rect = rect;
  row.visible = visible;
  return row;
}

// The order of the add calls is the order of the table, and so the order in which the controls are
// made; moving a row changes more than the layout of this source.
std::vector<ControlRow> MakeTable() {
  std::vector<ControlRow> table;
  // Takes the row by value: a temporary is moved into the table, a named row such as label1 is
  // copied.
  auto add = [&](ControlRow row) { table.push_back(std::move(row)); };
  // The pictures and the start page.
  add(Picture(K::Picture, "Image1", G::Frame, {8, 8, 81, 258}, PictureId::Side));
  add(Picture(K::Picture, "Image4", G::Frame, {95, 8, 506, 67}, PictureId::Header));
  add(Tick("cbAdv", G::Frame, {206, 217, 15, 15}, false));
  ControlRow label1 = Label("Label1", G::Frame, 227, 217, "Instalacja zaawansowana");
  label1.action = A::ToggleAdvanced;
  add(label1);
  add(Button("ExitButton", "zamknij", 7, 271, A::Exit, true));
  add(Button("InstallButon", "instaluj >>>", 526, 271, A::Install, true));

  // The progress of the installation and the download; the diagnostic buttons.
  add(Placed(Label("lblPobieram", G::Frame, 95, 228, "pobieram plik", kItalicFont),
             {95, 228, 401, 14}, false));
  // The download's parts stack without touching: the lists end at 71 + 147 = 218, the label runs
  // from 228 to 242 and the bar from 247 to 265, above the buttons at 271.
  ControlRow progress = Make(K::ProgressBar, "Progress", G::Frame, {95, 247, 506, 18});
  progress.visible = false;
  add(progress);
  // Hidden but enabled, so showing it is enough to make it usable; the diagnostic key does that
  // through the model.
  add(Button("Button1", "Pokaz log", 88, 272, A::ShowLog, false, false));
  add(Button("Button3", "Zapisz log", 169, 271, A::SaveLog, false, false));

  // Page 2: shortcuts and the installation directory.
  add(Label("Label24", G::Directory, 126, 313, "Umieść ikony skrótów", kBoldFont));
  add(Tick("cbpulpit", G::Directory, {142, 333, 14, 17}, true));
  add(Label("Label21", G::Directory, 176, 334, "na pulpicie"));
  add(Tick("cbstart", G::Directory, {142, 349, 14, 17}, true));
  add(Label("Label22", G::Directory, 176, 351, "w menu start"));
  add(Tick("cbfast", G::Directory, {142, 365, 14, 17}, true));
  add(Label("Label23", G::Directory, 176, 368, "na pasku szybkiego uruchamiania"));
  add(Label("Label19", G::Directory, 126, 387, "Katalog instalacji programu", kBoldFont));
  add(Edit("KatalogEXE", G::Directory, {142, 407, 321, 21}, std::nullopt, true, ""));
  // Stands 6 to the right of the directory field, which ends at 142 + 321 = 463.
  add(Picture(K::PictureButton, "Image3", G::Directory, {469, 411, 18, 18}, PictureId::Folder,
              A::PickFolder));

  // Page 3: connection settings.
  add(Label("Label27", G::Connection, 126, 441, "Ustawienia połączenia", kBoldFont));
  // Starts unticked, in step with the two fields below, which start disabled and on the disabled
  // background. Changing one first state means changing all three.
  add(Tick("cbProxy", G::Connection, {142, 461, 14, 17}, false, A::ProxyBox));
  add(Label("Label26", G::Connection, 176, 462, "korzystam z serwera proxy"));
  add(Label("Label28", G::Connection, 126, 485, "Adres :"));
  add(Edit("edtProxy", G::Connection, {171, 482, 287, 23}, kEditDisabledBackground, false,
           "Pole wymagane do instalacji"));
  add(Label("Label29", G::Connection, 126, 514, "Port :"));
  add(Edit("edtPort", G::Connection, {171, 511, 287, 23}, kEditDisabledBackground, false,
           "Pole wymagane do instalacji"));

  // The buttons that move between the pages, each brought into the slot.
  add(Button("wstecz1", "<<< wstecz", 445, 309, A::Back1));
  add(Button("wstecz2", "<<< wstecz", 444, 340, A::Back2));
  // The three "dalej" buttons start both hidden and disabled, so showing one is not enough: it
  // must be enabled as well.
  add(Button("Dalej1", "dalej >>>", 526, 309, A::Next1, false, false, false));
  add(Button("Dalej2", "dalej >>>", 525, 340, A::Next2, false, false, false));
  add(Button("Dalej3", "dalej >>>", 526, 371, A::Next3, false, false, false));
  // Has the same caption as ExitButton but another action: Close runs Dalej4Click, Exit runs
  // ExitButtonClick.
  add(Button("Dalej4", "zamknij", 526, 402, A::Close));

  // Pages 5 and 6: the groups to download and the download.
  add(List("ListaInwestycji",
           {{"", 22}, {"Dane do aktualizacji [kliknij tutaj aby zaznaczyć wszystko]", 309}},
           A::ToggleGroup, A::TickAllGroups, true));
  // For display only: no row action, header action or menu, unlike the group list above.
  add(List("Pobieram", {{"Pobieram pliki", 200}, {"Status", 100}}, A::None));

  // The finish page.
  add(Label("lbl1", G::Finish, 102, 548, "Instalacja zakończona pomyślnie.", kBoldFont));
  add(Label("lbl2", G::Finish, 102, 574,
            "Uwaga, program wymaga połączenia z internetem, w związku z tym,", kBoldFont));
  add(Label("lbl3", G::Finish, 102, 600,
            "prosimy zadbać o odpowiednią konfigurację zapory internetowej.", kBoldFont));
  add(Label("lbl4", G::Finish, 102, 640, "Dziękujemy za instalację programu Kestrova.", kBoldFont));
  add(Tick("cbRun", G::Finish, {108, 692, 14, 17}, true));
  ControlRow lblRun =
      Placed(Label("lblRun", G::Finish, 142, 692, "uruchom program Kestrova PRO", kItalicFont),
             {142, 692, 220, 14});
  // Makes the words beside cbRun clickable, as Label1 is for cbAdv.
  lblRun.action = A::ToggleRun;
  add(lblRun);
  // What did not arrive, named under the thanks (empty and hidden otherwise).
  ControlRow braki =
      Placed(Label("lblBraki", G::Finish, 102, 662, "", kBoldFont), {102, 662, 490, 30}, false);
  // Replaces the white that Label set, so this line stands out from the thanks above it.
  braki.colour = Colour{0xff, 0xff, 0x80};
  // The text may take several lines within 490 × 30. The box ends at 662 + 30 = 692, just where
  // cbRun begins, so a taller one would run into that row.
  braki.wraps = true;
  add(braki);

  // The install log, shown over the pages by "Pokaz log".
  ControlRow log = Make(K::LogView, "Memo4", G::Frame, {0, 0, kClientWidth, kLogViewHeight});
  // Starts without text; the flow fills it from the install log each time the view is opened.
  log.visible = false;
  add(log);
  return table;
}

}  // namespace

// Built on the first call and kept until the program ends, so references to it stay valid. The
// table is constant and shared: it gives first states, and whatever changes while the wizard runs
// must be kept elsewhere.
const std::vector<ControlRow>& WizardControls() {
  static const std::vector<ControlRow> table = MakeTable();
  return table;
}

// Each entry gives name, text, icon and action. The first shares its action with the group list's
// header, so both end in the same handler.
const std::vector<MenuItemRow>& WizardMenu() {
  static const std::vector<MenuItemRow> menu = {
      {"Zaznaczwszystko1", "Zaznacz wszystko", net::kIconDone, A::TickAllGroups},
      {"Odznaczwszystko1", "Odznacz wszystko", net::kIconUnticked, A::UntickAllGroups},
  };
  return menu;
}

// Made anew on each call, which asks FinishDelayMs() again each time. The names must match those
// in WizardFlow::TimerFired, where an unknown name runs nothing.
std::vector<TimerRow> WizardTimers() {
  return {{"prg", 1000, true},
          {"TimerPobierz", 50, false},
          {"tmrdelay", FinishDelayMs(), false},
          {"THide", 100, false}};
}

}  // namespace kestrova::app
