/*
 * Builds the main window's control table once from a list of chained row builders and hands it out
 * as a read-only span. Each Row starts from id, kind, bounds and step, and its rvalue-only
 * modifiers fill further columns of the ControlRow. makeTable then moves every finished
 * ControlRow, in listed order, into a vector. mainWindowControls keeps that vector in a
 * function-local static, so it is built on the first call, and every later span and findControlRow
 * pointer refers to the same rows for the rest of the run.
 */
#include "app/ControlTable.h"

#include "app/ControlIds.h"
#include "app/MainWindow.h"
#include "app/WindowPictures.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pf::app {
namespace {

using ui::ControlKind;
using ui::ControlStyle;
using ui::Rect;

// A row under construction; the modifiers read like the columns of a table.
struct Row {
    // The ControlRow being filled; makeTable moves it out once the row's modifiers have run.
    ControlRow row;

    // Sets only the four columns every row needs; everything else keeps ControlRow's and
    // ControlSpec's defaults until a modifier sets it. A drop-down list gets value -1 here, so a
    // list built without items() has nothing chosen, while items() replaces it with its chosen
    // index.
    Row(ui::ControlId id, ControlKind kind, Rect bounds, FormStep step)
    {
        row.id = id;
        row.controlSpec.kind = kind;
        row.controlSpec.bounds = bounds;
        row.step = step;
        if (kind == ControlKind::DropDownList)
            row.controlSpec.value = -1; // no item chosen unless the row says so
    }
    // Each modifier is qualified with && so it can be called only on a temporary Row, such as the
    // one the constructor call yields; it returns the same object as an rvalue, so the next
    // modifier chains onto it and the array element is finally move-constructed from it. Calling a
    // modifier on a named Row does not compile.
    Row&& text(std::string caption) &&
    {
        row.controlSpec.text = std::move(caption);
        return std::move(*this);
    }
    Row&& style(ControlStyle styles) &&
    {
        row.controlSpec.style = styles;
        return std::move(*this);
    }
    // Sets the entries and the chosen index together; the index goes into the same value field
    // that range() writes, so whichever of the two runs later wins. For example, items({"Oben",
    // "Unten"}, 0) chooses the first entry.
    Row&& items(std::vector<std::string> entries, int chosen) &&
    {
        row.controlSpec.items = std::move(entries);
        row.controlSpec.value = chosen;
        return std::move(*this);
    }
    Row&& columns(std::vector<ui::ListColumn> headings) &&
    {
        row.controlSpec.columns = std::move(headings);
        return std::move(*this);
    }
    // Minimum, maximum and first value of a spin, slider or progress bar, such as kQuality's 0..10
    // starting at 7.
    Row&& range(int minimum, int maximum, int first) &&
    {
        row.controlSpec.minimum = minimum;
        row.controlSpec.maximum = maximum;
        row.controlSpec.value = first;
        return std::move(*this);
    }
    Row&& checked() &&
    {
        row.controlSpec.checked = true;
        return std::move(*this);
    }
    // Records panel as the control's parent; kMakerLink uses it with kBottomStrip, which is listed
    // before it.
    Row&& inside(ui::ControlId panel) &&
    {
        row.controlSpec.parent = panel;
        return std::move(*this);
    }
    // Marks only the first state; which step later shows or hides the control is read from the
    // step column.
    Row&& hidden() &&
    {
        row.hiddenAtStart = true;
        return std::move(*this);
    }
    // Only the first state too: kBack, kCancel and the three rotation controls begin disabled.
    Row&& disabled() &&
    {
        row.disabledAtStart = true;
        return std::move(*this);
    }
    Row&& hint(std::string placeholder) &&
    {
        row.controlSpec.hint = std::move(placeholder);
        return std::move(*this);
    }
    Row&& tip(std::string text) &&
    {
        row.tooltip = std::move(text);
        return std::move(*this);
    }
    // Slot numbers come from the window picture slot constants such as kOpenFolderPictureSlot; the
    // default -1 means no picture.
    Row&& picture(int slot) &&
    {
        row.pictureSlot = slot;
        return std::move(*this);
    }
    // The swatch's colour at creation: black for the text colour and white for the background, the
    // same colours as ApplicationState's "#000000" and "#ffffff".
    Row&& colour(imaging::Rgb fill) &&
    {
        row.swatch = fill;
        return std::move(*this);
    }
    // Only kIncludeRawData sets this; gallerySettingsFromForm checks hasControl before reading
    // that check box.
    Row&& rawDataOption() &&
    {
        row.rawDataOption = true;
        return std::move(*this);
    }
};

// Writes the table as one array of chained Row expressions and then unpacks the ControlRows; the
// array itself lives only during this call.
std::vector<ControlRow> makeTable()
{
    using namespace controls;
    using K = ControlKind;
    using S = ControlStyle;
    // Short names for the step column. One holds the pictures, the preview and the first form. Two
    // holds the page options and the publishing panel, and every Two row also starts hidden, since
    // the window opens on step one. Both covers the banner, work area, navigation buttons and
    // bottom strip, and UploadOnly is used by kUploadProgress alone.
    constexpr FormStep One = FormStep::One;
    constexpr FormStep Two = FormStep::Two;
    // The two option rows form one group: kDescriptionOnAllPages carries StartsGroup, and
    // kDescriptionOnOverviews, listed right after it, starts checked, so descriptionOnAllPages
    // starts false. kStep1Indicator and kStep2Indicator have the same bounds and differ only in
    // step, so the step decides which of them is seen.
    constexpr FormStep Both = FormStep::Both;

    // The list positions here are what the build reads: kViewSize's five entries, kThumbSize's
    // three and kDescriptionPosition's two match the limits 4, 2 and 1 that
    // gallerySettingsFromForm clamps to, and kPageDesign's 0 "Wie bisher", 1 "Modern" and 2
    // "Klassisch" are its switch cases. The spins' first values agree with ApplicationState:
    // kColumns starts at 4 and kRows at 6 like its columns and rows, and kDescriptionSize at 1
    // like descriptionFontSize.
    Row rows[] = {
        Row(kPictureList, K::ListView, {12, 76, 325, 210}, One)
            .columns({{"Dateiname", 170}, {"KB", 55}, {"Breite", 40}, {"Höhe", 40}}),
        Row(kPreviewFrame, K::Frame, {352, 77, 317, 210}, One),
        Row(kOpenFolder, K::ImageButton, {210, 290, 102, 35}, One)
            .picture(kOpenFolderPictureSlot)
            .tip("Ordner mit ihren Bildern öffnen!"),
        Row(kAddPictures, K::ImageButton, {140, 290, 62, 35}, One)
            .picture(kAddPicturesPictureSlot)
            .tip("Bilder einzeln einfügen!"),
        Row(kBuild, K::Button, {480, 450, 120, 24}, Two)
            .text("Galerie erstellen")
            .style(S::Default)
            .hidden(),
        Row(kChooseOutputFolder, K::Button, {272, 480, 30, 20}, One)
            .text("...")
            .style(S::Default)
            .tip("Bitte Pfad angeben zb. /home/name/Bilder/"),
        Row(kCancel, K::Button, {480, 485, 120, 24}, Two)
            .text("Abbrechen")
            .style(S::Default)
            .hidden()
            .disabled(),
        Row(kBackgroundColourButton, K::Button, {520, 455, 120, 20}, One).text("Hintergrundfarbe"),
        Row(kTextColourButton, K::Button, {520, 480, 120, 20}, One).text("Schriftfarbe"),
        Row(kTextColourSwatch, K::ColourSwatch, {645, 482, 15, 15}, One).colour({0, 0, 0}),
        Row(kBackgroundColourSwatch, K::ColourSwatch, {645, 457, 15, 15}, One)
            .colour({255, 255, 255}),
        Row(kBack, K::Button, {410, 540, 80, 20}, Both).text("Zurück").disabled(),
        Row(kNext, K::Button, {490, 540, 80, 20}, Both).text("Weiter"),
        Row(kAbout, K::Button, {590, 540, 80, 20}, Both).text("About"),
        Row(kRotate, K::Button, {355, 150, 51, 20}, One).text("Drehen").disabled(),
        Row(kRotationAngle, K::DropDownList, {355, 170, 51, 100}, One)
            .items({"90°", "180°", "270°"}, 0)
            .disabled(),
        Row(kSaveRotated, K::Button, {355, 195, 51, 20}, One).text("Speichern").disabled(),
        Row(kBanner, K::Image, {0, 0, 685, 60}, Both).picture(kBannerPictureSlot),
        Row(kPreview, K::Image, {460, 115, 150, 150}, One).picture(kPreviewPlaceholderPictureSlot),
        Row(kPreviewTooWide, K::Text, {412, 70, 190, 20}, One)
            .text("Bild kann nicht angezeigt werden!")
            .hidden(),
        Row(kTitleLabel, K::Text, {32, 340, 80, 20}, One).text("Galerietitel:"),
        Row(kDescriptionLabel, K::Text, {13, 370, 90, 20}, One).text("Beschreibung:"),
        Row(kOutputFolderLabel, K::Text, {27, 480, 80, 20}, One).text("Speicherort:"),
        Row(kViewSizeLabel, K::Text, {471, 305, 80, 20}, One).text("Bildgröße:"),
        Row(kThumbSizeLabel, K::Text, {453, 335, 90, 20}, One).text("Thumbgröße:"),
        Row(kFormFrameLeft, K::Frame, {5, 330, 305, 180}, One),
        Row(kFormFrameRight, K::Frame, {352, 295, 318, 215}, One),
        Row(kDescriptionSizeLabel, K::Text, {50, 168, 150, 20}, Two)
            .text("Größe der Beschreibung:")
            .hidden(),
        Row(kDescriptionSize, K::Spin, {200, 169, 35, 20}, Two).range(1, 8, 1).hidden(),
        Row(kBorderLabel, K::Text, {50, 192, 150, 20}, Two)
            .text("Randbreite aller Bilder:")
            .hidden(),
        Row(kKeepSmallPictures, K::CheckBox, {50, 215, 170, 20}, Two)
            .text("Zu kleine Bilder nicht anpassen!")
            .checked()
            .hidden(),
        Row(kRuleAbove, K::CheckBox, {50, 235, 170, 20}, Two)
            .text("Horizontale Linie Oben!")
            .checked()
            .hidden(),
        Row(kRuleBelow, K::CheckBox, {50, 255, 170, 20}, Two)
            .text("Horizontale Linie Unten!")
            .checked()
            .hidden(),
        Row(kRuleAsImage, K::CheckBox, {50, 275, 200, 20}, Two)
            .text("Image als Horizontale Linie benutzen!")
            .hidden(),
        Row(kDescriptionPositionLabel, K::Text, {375, 365, 200, 20}, One)
            .text("Position der Beschreibung:"),
        Row(kDescriptionPagesLabel, K::Text, {425, 390, 200, 20}, One)
            .text("Beschreibung auf allen Seiten?"),
        Row(kDescriptionOnAllPages, K::Option, {470, 410, 100, 20}, One)
            .text("Auf allen Seiten!")
            .style(S::StartsGroup),
        Row(kDescriptionOnOverviews, K::Option, {470, 430, 170, 20}, One)
            .text("Nur auf den Vorschauseiten!")
            .checked(),
        Row(kTitle, K::Field, {100, 340, 170, 20}, One),
        Row(kDescription, K::Field, {100, 370, 170, 100}, One).style(S::MultiLine),
        Row(kOutputFolder, K::Field, {100, 480, 170, 20}, One),
        Row(kViewSize, K::DropDownList, {540, 305, 120, 100}, One)
            .items({"400pixel * 300pixel", "640pixel * 480pixel", "800pixel * 600pixel",
                    "1024pixel * 768pixel", "Orginalgröße"},
                   0)
            .tip("Hier wird die Größe der Bilder eingestellt die Sie sehen wenn die "
                 "Vorschaubilder angeklickt werden!"),
        Row(kThumbSize, K::DropDownList, {540, 335, 120, 100}, One)
            .items({"160pixel * 120pixel", "120pixel * 90pixel", "80pixel * 60pixel"}, 0),
        Row(kDescriptionPosition, K::DropDownList, {540, 365, 120, 100}, One)
            .items({"Oben", "Unten"}, 0),
        Row(kWorkArea, K::GroupBox, {-10, 55, 700, 470}, Both),
        Row(kBorderWidth, K::Spin, {200, 190, 35, 20}, Two).range(0, 5, 0).hidden(),
        Row(kStep1Indicator, K::Text, {30, 540, 80, 30}, One).text("Schritt 1"),
        Row(kStep2Indicator, K::Text, {30, 540, 80, 30}, Two).text("Schritt 2").hidden(),
        Row(kPublishGroup, K::GroupBox, {430, 100, 220, 330}, Two).hidden(),
        Row(kPublish, K::CheckBox, {440, 108, 200, 20}, Two)
            .text("Im Internet veröffentlichen")
            .hidden(),
        Row(kConnectionKindLabel, K::Text, {440, 133, 72, 20}, Two).text("Verbindung:").hidden(),
        Row(kConnectionKind, K::DropDownList, {512, 133, 128, 100}, Two)
            .items({"FTPS (verschlüsselt)", "SFTP (SSH)", "FTP (unverschlüsselt)"}, 0)
            .tip("FTPS und SFTP verschlüsseln Kennwort und Dateien, FTP nicht. Ihr Anbieter "
                 "nennt, was sein Server kann.")
            .hidden(),
        Row(kHostLabel, K::Text, {440, 158, 200, 15}, Two)
            .text("Domain:")
            .style(S::Centred)
            .hidden(),
        Row(kHost, K::Field, {440, 174, 200, 20}, Two).hint("Hostname").hidden(),
        Row(kUserLabel, K::Text, {440, 198, 200, 15}, Two)
            .text("Benutzername:")
            .style(S::Centred)
            .hidden(),
        Row(kUser, K::Field, {440, 214, 200, 20}, Two).hint("Benutzername").hidden(),
        Row(kPasswordLabel, K::Text, {440, 238, 200, 15}, Two)
            .text("Passwort:")
            .style(S::Centred)
            .hidden(),
        Row(kPassword, K::Field, {440, 254, 146, 20}, Two)
            .style(S::Password)
            .hint("Kennwort")
            .hidden(),
        Row(kChooseKeyFile, K::Button, {588, 254, 52, 20}, Two)
            .text("Schlüssel")
            .tip("SFTP: mit einer Schlüsseldatei (etwa ~/.ssh/id_ed25519) anmelden statt mit "
                 "dem Kennwort; das Feld davor nimmt dann ihre Passphrase.")
            .hidden(),
        Row(kSavePassword, K::CheckBox, {440, 278, 200, 20}, Two)
            .text("Kennwort speichern")
            .checked()
            .tip("Ohne Haken steht das Kennwort nicht in der Datei; beim Veröffentlichen wird "
                 "danach gefragt.")
            .hidden(),
        Row(kRemoteFolderLabel, K::Text, {440, 300, 200, 15}, Two)
            .text("Ordner auf dem Server:")
            .style(S::Centred)
            .hidden(),
        Row(kRemoteFolder, K::Field, {440, 316, 200, 20}, Two)
            .tip("Hierhin kommen „html“ und „bilder“, etwa web/galerie/2026; leer: der Ordner "
                 "nach der Anmeldung. Fehlende Ordner werden angelegt.")
            .hidden(),
        Row(kSaveConnection, K::Button, {450, 345, 60, 20}, Two).text("Speichern").hidden(),
        Row(kClearConnection, K::Button, {570, 345, 60, 20}, Two).text("Löschen").hidden(),
        Row(kStyleSheetLabel, K::Text, {50, 120, 140, 20}, Two)
            .text("Cascading Style Sheet")
            .hidden(),
        Row(kOptionsGroup, K::GroupBox, {40, 100, 220, 220}, Two).hidden(),
        Row(kStyleSheetPath, K::Field, {50, 140, 150, 20}, Two).style(S::ReadOnly).hidden(),
        Row(kChooseStyleSheet, K::Button, {210, 140, 20, 20}, Two).text("...").hidden(),
        Row(kTableLayoutLabel, K::Text, {50, 340, 80, 20}, Two).text("Tabellenaufbau:").hidden(),
        Row(kColumnsLabel, K::Text, {108, 370, 40, 20}, Two).text("Spalten:").hidden(),
        Row(kColumns, K::Spin, {150, 370, 50, 20}, Two).range(1, 10, 4).hidden(),
        Row(kRowsLabel, K::Text, {110, 395, 40, 20}, Two).text("Reihen:").hidden(),
        Row(kRows, K::Spin, {150, 395, 50, 20}, Two).range(1, 10, 6).hidden(),
        Row(kTableLayoutGroup, K::GroupBox, {40, 325, 220, 105}, Two).hidden(),
        Row(kQualityGroup, K::GroupBox, {40, 445, 220, 60}, Two).hidden(),
        Row(kQualityLabel, K::Text, {50, 455, 200, 15}, Two)
            .text("Bildqualität:")
            .style(S::Centred)
            .hidden(),
        Row(kQuality, K::Slider, {100, 475, 100, 20}, Two).range(0, 10, 7).hidden(),
        Row(kQualityLow, K::Text, {60, 475, 40, 15}, Two).text("Niedrig").hidden(),
        Row(kQualityHigh, K::Text, {210, 475, 40, 15}, Two).text("Hoch").hidden(),
        Row(kUploadStatus, K::Text, {440, 375, 200, 15}, Two).text("Status:").hidden(),
        Row(kUploadProgress, K::ProgressBar, {440, 400, 200, 10}, FormStep::UploadOnly)
            .range(0, 100, 0)
            .hidden(),
        Row(kBottomStrip, K::Panel, {0, 575, 684, 25}, Both),
        Row(kMakerLink, K::Button, {267, 0, 140, 19}, Both)
            .text(std::string(kHelpLinkText))
            .style(S::Flat)
            .inside(kBottomStrip),
        Row(kIncludeRawData, K::CheckBox, {50, 295, 200, 20}, Two)
            .text("Rohdaten mit in die Galerie einbinden!")
            .hidden()
            .rawDataOption(),
        Row(kPageDesignLabel, K::Text, {275, 120, 145, 20}, Two).text("Seitengestaltung:").hidden(),
        Row(kPageDesign, K::DropDownList, {275, 140, 145, 100}, Two)
            .items({"Wie bisher", "Modern", "Klassisch"}, 0)
            .tip("Wie bisher: die Gestaltung der Galerie im Speicherort, eine neue Galerie wird "
                 "modern. Modern: für Handys und scharfe Bildschirme. Klassisch: die "
                 "Tabellenseiten früherer Versionen.")
            .hidden(),
        Row(kPictureOrderLabel, K::Text, {275, 170, 145, 20}, Two).text("Reihenfolge:").hidden(),
        Row(kPictureOrder, K::DropDownList, {275, 190, 145, 100}, Two)
            .items({"Dateiname", "Aufnahmedatum"}, 0)
            .tip("Aufnahmedatum: nach dem Datum der Aufnahme, ohne eines nach dem Datum der "
                 "Datei; gleiche Zeiten nach Dateiname.")
            .hidden(),
        Row(kKeepLocation, K::CheckBox, {275, 220, 145, 20}, Two)
            .text("Ortsangaben behalten")
            .tip("Ohne Haken verlieren die Kopien in „roh“ ihre GPS-Position; ihre Bilder "
                 "bleiben unverändert.")
            .hidden(),
    };

    // Reserves once for the array's size, then moves each row's ControlRow out; the emptied Rows
    // are discarded with the array when the function returns.
    std::vector<ControlRow> table;
    table.reserve(std::size(rows));
    for (Row& row : rows)
        table.push_back(std::move(row.row));
    return table;
}

} // namespace

std::span<const ControlRow> mainWindowControls()
{
    // Built on the first call only; C++ runs this initialisation once even with concurrent
    // callers, and the vector lives until the program ends, so the returned span stays valid.
    static const std::vector<ControlRow> table = makeTable();
    return table;
}

const ControlRow* findControlRow(ui::ControlId id)
{
    // Linear search in creation order, so with a repeated id the first row is found; the returned
    // pointer points into the static vector and stays valid for the whole run.
    const auto table = mainWindowControls();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [id](const ControlRow& row) { return row.id == id; });
    return found == table.end() ? nullptr : &*found;
}

} // namespace pf::app
