#pragma once
// The numbers of the main window's controls. Handlers, the build host and the
// tests address controls by these names; the numbers themselves are fixed,
// since saved habits (and the order of the form) rest on them.

#include "ui/Control.h"

namespace pf::app::controls {

using ui::ControlId;

// Step 1: pictures and preview.
constexpr ControlId kPictureList = 4;     // list view of the pictures
constexpr ControlId kPreviewFrame = 5;    // border around the preview area
constexpr ControlId kOpenFolder = 6;      // image button "Verzeichnis:"
constexpr ControlId kAddPictures = 14;    // image button "Bilder:"
constexpr ControlId kRotate = 98;         // "Drehen"
constexpr ControlId kRotationAngle = 101; // "90°", "180°", "270°"
constexpr ControlId kSaveRotated = 99;    // "Speichern" of the preview
constexpr ControlId kPreview = 17;        // the preview picture
constexpr ControlId kPreviewTooWide = 19; // "Bild kann nicht angezeigt werden!"

// Step 1: the form.
constexpr ControlId kChooseOutputFolder = 9; // "..." beside the save folder
constexpr ControlId kBackgroundColourButton = 11;
constexpr ControlId kTextColourButton = 15;
constexpr ControlId kTextColourSwatch = 16;
constexpr ControlId kBackgroundColourSwatch = 13;
constexpr ControlId kTitleLabel = 20;
constexpr ControlId kDescriptionLabel = 21;
constexpr ControlId kOutputFolderLabel = 22;
constexpr ControlId kViewSizeLabel = 23;
constexpr ControlId kThumbSizeLabel = 24;
constexpr ControlId kFormFrameLeft = 30;
constexpr ControlId kFormFrameRight = 31;
constexpr ControlId kDescriptionPositionLabel = 26;
constexpr ControlId kDescriptionPagesLabel = 85;
constexpr ControlId kDescriptionOnAllPages = 86;  // option "Auf allen Seiten!"
constexpr ControlId kDescriptionOnOverviews = 87; // option "Nur auf den Vorschauseiten!"
constexpr ControlId kTitle = 27;
constexpr ControlId kDescription = 28;
constexpr ControlId kOutputFolder = 29;
constexpr ControlId kViewSize = 33;
constexpr ControlId kThumbSize = 34;
constexpr ControlId kDescriptionPosition = 32;
constexpr ControlId kStep1Indicator = 48;

// Step 2: page options.
constexpr ControlId kBuild = 7;   // "Galerie erstellen"
constexpr ControlId kCancel = 10; // "Abbrechen"
constexpr ControlId kDescriptionSizeLabel = 89;
constexpr ControlId kDescriptionSize = 90; // spin 1..8
constexpr ControlId kBorderLabel = 25;
constexpr ControlId kKeepSmallPictures = 88;
constexpr ControlId kRuleAbove = 91;
constexpr ControlId kRuleBelow = 92;
constexpr ControlId kRuleAsImage = 93;
constexpr ControlId kBorderWidth = 50; // spin 0..5
constexpr ControlId kStep2Indicator = 49;
constexpr ControlId kStyleSheetLabel = 63;
constexpr ControlId kOptionsGroup = 62;
constexpr ControlId kStyleSheetPath = 64; // read-only field
constexpr ControlId kChooseStyleSheet = 65;
constexpr ControlId kTableLayoutLabel = 66;
constexpr ControlId kColumnsLabel = 67;
constexpr ControlId kColumns = 69; // spin 1..10
constexpr ControlId kRowsLabel = 68;
constexpr ControlId kRows = 70; // spin 1..10
constexpr ControlId kTableLayoutGroup = 71;
constexpr ControlId kQualityGroup = 74;
constexpr ControlId kQualityLabel = 73;
constexpr ControlId kQuality = 72; // slider 0..10
constexpr ControlId kQualityLow = 76;
constexpr ControlId kQualityHigh = 75;
constexpr ControlId kIncludeRawData = 102; // "Rohdaten mit in die Galerie einbinden!"
constexpr ControlId kPageDesignLabel = 105;
constexpr ControlId kPageDesign = 106; // "Wie bisher", "Modern", "Klassisch"
constexpr ControlId kPictureOrderLabel = 107;
constexpr ControlId kPictureOrder = 108; // "Dateiname", "Aufnahmedatum"
constexpr ControlId kKeepLocation = 109; // "Ortsangaben behalten"

// Step 2: the publishing panel.
constexpr ControlId kPublishGroup = 52;
constexpr ControlId kPublish = 53; // "Im Internet veröffentlichen"
constexpr ControlId kHostLabel = 54;
constexpr ControlId kUserLabel = 55;
constexpr ControlId kPasswordLabel = 56;
constexpr ControlId kHost = 57;
constexpr ControlId kUser = 58;
constexpr ControlId kPassword = 59;
constexpr ControlId kSaveConnection = 60;       // "Speichern" of the panel
constexpr ControlId kClearConnection = 61;      // "Löschen"
constexpr ControlId kConnectionKindLabel = 111; // "Verbindung:"
constexpr ControlId kConnectionKind = 112;      // FTPS, SFTP, FTP (ConnectionKind's order)
constexpr ControlId kSavePassword = 113;        // "Kennwort speichern"
constexpr ControlId kRemoteFolderLabel = 114;   // "Ordner auf dem Server:"
constexpr ControlId kRemoteFolder = 115;
constexpr ControlId kChooseKeyFile = 116; // "Schlüssel": SFTP with a key file
constexpr ControlId kUploadStatus = 80;   // "Status:" / "Upload :" + file name
constexpr ControlId kUploadProgress = 79; // 0..100, shown during the upload only

// Both steps.
constexpr ControlId kBanner = 1;
constexpr ControlId kWorkArea = 44; // group box around the work area
constexpr ControlId kBack = 46;     // "Zurück"
constexpr ControlId kNext = 45;     // "Weiter"
constexpr ControlId kAbout = 47;
constexpr ControlId kBottomStrip = 103; // panel
constexpr ControlId kMakerLink = 104;   // flat button inside 103

// Made by the build while it runs.
constexpr ControlId kBuildProgress = 35;

} // namespace pf::app::controls
