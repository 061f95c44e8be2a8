/*
 * Maps each Reason to a German message template, and each errno value to German words.
 * reasonTemplate indexes the kReasons table directly by the enum's value. That is correct only
 * because tableFollowsEnum proves at compile time that row n holds Reason n and that the table
 * ends at Reason::Count. reasonText fills placeholders {1} to {9} with the given arguments.
 * systemErrorText searches kSystemErrors and falls back to the bare number. Both tables are
 * constant, so lookups share no changing state.
 */
#include "common/Reasons.h"

#include <array>
#include <cerrno>

namespace pf {

namespace {

// One row of the table: an enum value next to its message template.
struct ReasonEntry {
    // Lookups never read this field. It is kept so the compile-time check can confirm that it
    // equals the row's index.
    Reason reason;
    // A template of literal text with placeholders {1} to {9}, each a single digit in braces. The
    // views point at string literals, which live for the whole run, so a returned view never
    // dangles.
    std::string_view text;
};

// One line a reason, in the order of the enum (see Reasons.h).
constexpr ReasonEntry kReasons[] = {
    // common/
    {Reason::NoAddressToOpen, "Keine Adresse zum Öffnen angegeben"},
    {Reason::AddressHasNulByte, "Die Adresse enthält ein NUL-Zeichen"},
    {Reason::AddressBeginsWithDash, "Eine Adresse darf nicht mit „-“ beginnen"},
    {Reason::CannotStartOpener, "xdg-open kann nicht gestartet werden: {1}"},

    // files/ (and every folder that reads or writes files)
    {Reason::NoFileName, "Kein Dateiname angegeben"},
    {Reason::PathIsFolder, "„{1}“ ist ein Ordner"},
    {Reason::NotAReadableFile, "„{1}“ ist keine lesbare Datei"},
    {Reason::NotARegularFile, "„{1}“ ist keine gewöhnliche Datei"},
    {Reason::CannotOpen, "„{1}“ kann nicht geöffnet werden: {2}"},
    {Reason::CannotRead, "„{1}“ kann nicht gelesen werden: {2}"},
    {Reason::CannotCreate, "„{1}“ kann nicht angelegt werden: {2}"},
    {Reason::CannotWrite, "„{1}“ kann nicht geschrieben werden: {2}"},
    {Reason::CannotCreateTemporaryBeside,
     "Neben „{1}“ kann keine vorläufige Datei angelegt werden: {2}"},
    {Reason::CannotSetPermissions, "Die Zugriffsrechte von „{1}“ können nicht gesetzt werden: {2}"},
    {Reason::CannotFlush, "„{1}“ kann nicht auf den Datenträger geschrieben werden: {2}"},
    {Reason::CannotReplace, "„{1}“ kann nicht ersetzt werden: {2}"},
    {Reason::NoMemoryToRead, "Nicht genug Speicher, um „{1}“ zu lesen"},
    {Reason::IsSymbolicLink, "„{1}“ ist eine symbolische Verknüpfung"},
    {Reason::FileTooLarge, "„{1}“ ist größer als {2} Bytes"},
    {Reason::FolderInUse, "In „{1}“ wird gerade eine andere Galerie erstellt"},
    {Reason::CannotLock, "„{1}“ kann nicht gesperrt werden: {2}"},
    {Reason::NotAContentHash, "„{1}“ ist keine Prüfsumme"},
    {Reason::NoWritePermission, "Keine Schreibberechtigung für „{1}“: {2}"},
    {Reason::CannotKeepOwner,
     "Besitzer und Gruppe von „{1}“ können beim Ersetzen nicht erhalten werden: {2}"},
    {Reason::CopyOntoItself, "„{1}“ kann nicht auf sich selbst kopiert werden"},

    // imaging/: pictures in general
    {Reason::EmptyFile, "Die Datei ist leer"},
    {Reason::UnknownPictureFormat,
     "Kein Bild in einem bekannten Format (JPEG, PNG, BMP, ICO, WebP, HEIF)"},
    {Reason::NotTurnableFormat, "Kein JPEG-, PNG- oder BMP-Bild"},
    {Reason::TurnNotMultipleOf90, "Ein Bild kann nur um Vielfache von 90 Grad gedreht werden"},
    {Reason::PictureHasNoPixels, "{1}-Bild ohne Bildpunkte (Breite oder Höhe ist 0)"},
    {Reason::PictureSideTooLarge,
     "{1}-Bild mit {2} x {3} Bildpunkten; Seiten über 32767 werden nicht unterstützt"},
    {Reason::PictureDoesNotFitMemory,
     "{1}-Bild mit {2} x {3} Bildpunkten passt nicht in den Speicher"},
    {Reason::NoMemoryForPictureOfSize,
     "Nicht genug Speicher für ein Bild mit {1} x {2} Bildpunkten"},
    {Reason::NoMemoryToTurn, "Nicht genug Speicher, um das Bild zu drehen"},
    {Reason::NoMemoryToScale, "Nicht genug Speicher, um das Bild zu skalieren"},

    // imaging/: BMP and ICO
    {Reason::NotABmp, "Keine BMP-Datei"},
    {Reason::BmpHeaderTruncated, "BMP-Kopf ist unvollständig"},
    {Reason::BmpHeaderSizeUnknown, "BMP-Kopf hat eine unbekannte Größe ({1} Byte)"},
    {Reason::BmpNoPixels, "BMP-Bild ohne Bildpunkte (Breite oder Höhe ist 0 oder negativ)"},
    {Reason::BmpBitDepthUnsupported, "BMP mit {1} Bit je Bildpunkt wird nicht unterstützt"},
    {Reason::BmpRle8Needs8Bits, "BMP-Daten in RLE8 brauchen 8 Bit je Bildpunkt"},
    {Reason::BmpRle4Needs4Bits, "BMP-Daten in RLE4 brauchen 4 Bit je Bildpunkt"},
    {Reason::BmpBitFieldsNeed16Or32Bits, "BMP-Farbmasken brauchen 16 oder 32 Bit je Bildpunkt"},
    {Reason::BmpCompressionUnsupported, "BMP-Kompression {1} wird nicht unterstützt"},
    {Reason::BmpBitFieldsTruncated, "BMP-Farbmasken sind unvollständig"},
    {Reason::BmpRleWithoutEndMarker, "BMP-RLE-Daten enden vor ihrer Endmarke"},
    {Reason::BmpPixelDataTruncated, "BMP-Bilddaten sind unvollständig"},
    {Reason::BmpPixelDataPastEnd, "BMP-Bilddaten liegen hinter dem Ende der Datei"},
    {Reason::EmptyPictureAsBmp, "Ein leeres Bild kann nicht als BMP geschrieben werden"},
    {Reason::PictureTooLargeForBmp, "Das Bild ist zu groß für eine BMP-Datei"},
    {Reason::NoMemoryToWriteBmp, "Nicht genug Speicher, um die BMP-Datei zu schreiben"},
    {Reason::NotAnIcon, "Keine Symboldatei (ICO)"},
    {Reason::IconDirectoryTruncated, "Das Verzeichnis der Symboldatei ist unvollständig"},
    {Reason::IconImagePastEnd, "Ein Symbolbild liegt hinter dem Ende der Datei"},
    {Reason::IconImageTruncated, "Ein Symbolbild ist unvollständig"},
    {Reason::IconColourTableTruncated, "Die Farbtabelle eines Symbolbilds ist unvollständig"},

    // imaging/: JPEG
    {Reason::NotAJpeg, "Keine JPEG-Datei"},
    {Reason::JpegHeaderTruncated, "JPEG-Kopf ist unvollständig"},
    {Reason::JpegWithoutFrameHeader, "JPEG ohne Bildkopf"},
    {Reason::JpegHeaderEndsBeforeScan, "JPEG-Kopf endet vor den Bilddaten"},
    {Reason::JpegPrecisionUnsupported, "JPEG mit {1} Bit Genauigkeit wird nicht unterstützt"},
    {Reason::JpegColourSpaceUnsupported, "JPEG-Farbraum wird nicht unterstützt"},
    {Reason::JpegSubsamplingUnsupported, "JPEG-Farbunterabtastung wird nicht unterstützt"},
    {Reason::JpegDataTruncated, "JPEG-Daten sind unvollständig"},
    {Reason::JpegDataDamaged, "JPEG-Daten sind beschädigt (libjpeg-Meldung {1})"},
    {Reason::JpegTooManyScans, "JPEG mit mehr als 500 Scans wird nicht gelesen"},
    {Reason::JpegMarkersPastEnd, "JPEG-Marken reichen über das Ende der Datei"},
    {Reason::JpegCannotTurnLosslessly, "JPEG kann nicht verlustfrei gedreht werden"},
    {Reason::CannotStartJpegTurbo, "libjpeg-turbo kann nicht gestartet werden"},
    {Reason::EmptyPictureAsJpeg, "Ein leeres Bild kann nicht als JPEG geschrieben werden"},
    {Reason::NoMemoryForJpeg, "Nicht genug Speicher für das JPEG"},
    {Reason::NoMemoryToDecodeJpeg, "Nicht genug Speicher, um das JPEG zu entpacken"},
    {Reason::NoMemoryToEncodeJpeg, "Nicht genug Speicher, um das JPEG zu schreiben"},

    // imaging/: PNG
    {Reason::NotAPng, "Keine PNG-Datei"},
    {Reason::PngHeaderTruncated, "PNG-Kopf ist unvollständig oder fehlt"},
    {Reason::PngColourFormatUnsupported, "PNG-Farbformat wird nicht unterstützt"},
    {Reason::PngSampleFormatUnsupported, "PNG-Bildpunktformat wird nicht unterstützt"},
    {Reason::PngDataTruncated, "PNG-Daten sind unvollständig"},
    {Reason::PngChecksumWrong, "PNG-Prüfsumme (CRC) stimmt nicht"},
    {Reason::PngChunkTooLarge, "Ein PNG-Block ist zu groß"},
    {Reason::PngSideTooLarge, "PNG-Bild mit Seiten über 32767 Bildpunkten wird nicht unterstützt"},
    {Reason::PngDataDamaged, "PNG-Daten sind beschädigt"},
    {Reason::PngTooLargeToTurn, "Das PNG ist zu groß, um es im Speicher dieses Rechners zu drehen"},
    {Reason::NoMemoryForPng, "Nicht genug Speicher für das PNG"},
    {Reason::NoMemoryToReadPng, "Nicht genug Speicher, um das PNG zu lesen"},
    {Reason::NoMemoryToDecodePng, "Nicht genug Speicher, um das PNG zu entpacken"},
    {Reason::NoMemoryToTurnPng, "Nicht genug Speicher, um das PNG zu drehen"},
    {Reason::NoMemoryToWritePng, "Nicht genug Speicher, um das PNG zu schreiben"},

    // imaging/: colour profiles
    {Reason::ColourProfileIncomplete, "Das Farbprofil ist unvollständig"},
    {Reason::ColourProfileUnreadable, "Das Farbprofil ist beschädigt"},
    {Reason::ColourProfileNotForPictures, "Das Farbprofil beschreibt keine Bildfarben"},
    {Reason::ColourProfileWrongColourSpace, "Das Farbprofil passt nicht zu den Farben des Bildes"},
    {Reason::ColourProfileNotConvertible, "Das Farbprofil lässt sich nicht nach sRGB umrechnen"},

    // imaging/: WebP and HEIF
    {Reason::NotAWebp, "Keine WebP-Datei"},
    {Reason::WebpHeaderTruncated, "WebP-Kopf ist unvollständig"},
    {Reason::WebpDataTruncated, "WebP-Daten sind unvollständig"},
    {Reason::WebpDataDamaged, "WebP-Daten sind beschädigt"},
    {Reason::WebpFeatureUnsupported, "WebP-Bild mit nicht unterstützten Eigenschaften"},
    {Reason::WebpAnimationUnreadable, "Das erste Bild der WebP-Animation ist nicht lesbar"},
    {Reason::NoMemoryToDecodeWebp, "Nicht genug Speicher, um das WebP zu entpacken"},
    {Reason::NotAHeif, "Keine HEIF-Datei"},
    {Reason::HeifDataTruncated, "HEIF-Daten sind unvollständig"},
    {Reason::HeifDataDamaged, "HEIF-Daten sind beschädigt (libheif-Fehler {1}.{2})"},
    {Reason::HeifFeatureUnsupported,
     "HEIF-Bild mit nicht unterstützten Eigenschaften (libheif-Fehler {1}.{2})"},
    {Reason::NoMemoryToDecodeHeif, "Nicht genug Speicher, um das HEIF-Bild zu entpacken"},
    {Reason::HeifTooLargeToDecode,
     "HEIF-Bild mit {1} x {2} Bildpunkten: es lässt sich nur als Ganzes entpacken und bräuchte "
     "dafür {3} MB Speicher, mehr als die {4} MB, die ein Bild belegen darf"},
    {Reason::TurnedFormatNotWritable,
     "{1}-Bilder können noch nicht gedreht gespeichert werden; die Datei bleibt, wie sie ist"},

    // imaging/: fonts
    {Reason::NoMemoryToMatchFont, "Nicht genug Speicher, um eine Schrift zu suchen"},
    {Reason::NoFontMatches, "Keine Schrift passt zu „{1}“"},
    {Reason::NoFontFile, "Keine Schriftdatei für „{1}“"},
    {Reason::FontSizeUnsupported, "Eine Schriftgröße von {1} Punkt wird nicht unterstützt"},
    {Reason::CannotStartFreeType, "FreeType kann nicht gestartet werden"},
    {Reason::CannotOpenFontFile, "Die Schriftdatei „{1}“ kann nicht geöffnet werden"},
    {Reason::CannotSizeFont, "Die Schrift „{1}“ lässt sich nicht in dieser Größe setzen"},

    // gallery/
    {Reason::NoMemoryForPicture, "Nicht genug Speicher für das Bild"},
    {Reason::SourceUnreadable, "Nicht lesbar: {1}"},
    {Reason::SourceIsFolder, "Ist ein Ordner"},
    {Reason::SourceNotARegularFile, "Ist keine gewöhnliche Datei"},
    {Reason::PageNumberBackground, "Hintergrund der Seitenzahlen: {1}"},
    {Reason::PageNumberFont, "Schrift der Seitenzahlen: {1}"},
    {Reason::NoMemoryForPageNumber, "Nicht genug Speicher für ein Seitenzahlbild"},
    {Reason::OutputFolderNotAbsolute,
     "Der Speicherpfad muss ein absoluter Pfad sein, der mit „/“ endet"},
    {Reason::ViewSizeOutOfRange, "Die Bildgröße liegt außerhalb der Auswahl"},
    {Reason::ThumbSizeOutOfRange, "Die Vorschaubildgröße liegt außerhalb der Auswahl"},
    {Reason::DescriptionPositionOutOfRange,
     "Die Position der Beschreibung liegt außerhalb der Auswahl"},
    {Reason::DescriptionSizeOutOfRange, "Die Schriftgröße der Beschreibung muss 1 bis 8 sein"},
    {Reason::BorderWidthOutOfRange, "Die Randbreite muss 0 bis 5 sein"},
    {Reason::ColumnsOutOfRange, "Die Zahl der Spalten muss 1 bis 10 sein"},
    {Reason::RowsOutOfRange, "Die Zahl der Zeilen muss 1 bis 10 sein"},
    {Reason::QualityOutOfRange, "Die Qualität muss 0 bis 10 sein"},
    {Reason::BackgroundColourMalformed, "Die Hintergrundfarbe muss die Form #RRGGBB haben"},
    {Reason::TextColourMalformed, "Die Textfarbe muss die Form #RRGGBB haben"},
    {Reason::NoStyleSheet, "Keine Stilvorlage gewählt"},
    {Reason::NoMemoryForBuild, "Nicht genug Speicher für die Galerie"},
    {Reason::UnexpectedFault, "Unerwarteter Fehler im Programm"},
    {Reason::NotABuildRecord, "Keine Aufzeichnung einer Galerie"},
    {Reason::BuildRecordTooNew, "Aufzeichnung einer neueren Version ({1})"},
    {Reason::BuildRecordDamaged, "Aufzeichnung beschädigt in Zeile {1}"},

    // publish/
    {Reason::SettingsFileNotCreated, "Die Einstellungsdatei „{1}“ kann nicht angelegt werden"},
    {Reason::UploadRecordForeign, "„{1}“ ist kein Upload-Protokoll dieses Ziels in dieser Version"},
    {Reason::UploadRecordDamaged, "Das Upload-Protokoll „{1}“ ist beschädigt"},
    {Reason::UserNameHasLineBreak,
     "Der Benutzername enthält einen Zeilenumbruch oder ein NUL-Zeichen und wird nicht gesendet"},
    {Reason::PasswordHasLineBreak,
     "Das Passwort enthält einen Zeilenumbruch oder ein NUL-Zeichen und wird nicht gesendet"},
    {Reason::RemoteFolderHasLineBreak, "Der Ordner auf dem Server enthält einen Zeilenumbruch "
                                       "oder ein NUL-Zeichen und wird nicht gesendet"},
    {Reason::RemoteFolderRefused,
     "Der Ordner „{1}“ auf dem Server kann weder angelegt noch geöffnet werden"},
    {Reason::SettingsFolderNotCreated, "Der Ordner „{1}“ kann nicht angelegt werden: {2}"},
    {Reason::SettingsFolderNotAFolder, "„{1}“ ist kein Ordner"},
    {Reason::ServerNotFound,
     "Einen Server namens „{1}“ gibt es nicht (Tippfehler oder kein Netz?)"},
    {Reason::ServerRefusesConnection, "Der Server „{1}“ nimmt auf Port {2} keine Verbindung an"},
    {Reason::ServerNotAnswering, "Der Server „{1}“ antwortet nicht"},
    {Reason::NotAnFtpServer, "„{1}“ antwortet nicht wie ein FTP-Server"},
    {Reason::NotAnSshServer, "„{1}“ antwortet nicht wie ein SSH-Server"},
    {Reason::ServerRequiresTls, "Der Server verlangt eine verschlüsselte Verbindung (FTPS) und "
                                "lehnt unverschlüsseltes FTP ab"},
    {Reason::ServerOffersNoTls, "Der Server bietet keine Verschlüsselung (TLS) an"},
    {Reason::TlsHandshakeFailed,
     "Die verschlüsselte Verbindung (TLS) zum Server kam nicht zustande"},
    {Reason::CertificateUnknown,
     "Dem Zertifikat des Servers kann nicht ohne Weiteres vertraut werden ({1}). Sein "
     "Fingerabdruck: {2}"},
    {Reason::CertificateChanged,
     "Achtung: Das Zertifikat des Servers hat sich geändert! Vertraut war {1}, jetzt zeigt er {2}. "
     "Das kann ein Angriff sein; es wird nichts gesendet"},
    {Reason::HostKeyUnknown,
     "Der SSH-Schlüssel des Servers ist unbekannt. Sein Fingerabdruck: {1}"},
    {Reason::HostKeyChanged,
     "Achtung: Der SSH-Schlüssel des Servers hat sich geändert! Bekannt war {1}, jetzt zeigt er "
     "{2}. Das kann ein Angriff sein; es wird nichts gesendet"},
    {Reason::CertificateSelfSigned, "selbst signiert"},
    {Reason::CertificateUnknownIssuer, "von einer unbekannten Stelle ausgestellt"},
    {Reason::CertificateOutOfDate, "abgelaufen oder noch nicht gültig"},
    {Reason::CertificateOtherName, "nicht für „{1}“ ausgestellt"},
    {Reason::CertificateUnverifiable, "nicht überprüfbar"},
    {Reason::LoginRefused,
     "Der Server hat die Anmeldung abgelehnt: Benutzername oder Kennwort stimmen nicht"},
    {Reason::KeyLoginRefused, "Der Server hat die Anmeldung mit dem Schlüssel „{1}“ abgelehnt"},
    {Reason::KeyFileUnusable, "Die Schlüsseldatei „{1}“ kann nicht gelesen werden"},
    {Reason::PassiveModeRefused,
     "Der Server lehnt den passiven Modus ab (EPSV und PASV); versuchen Sie den aktiven Modus"},
    {Reason::ActiveModeFailed,
     "Im aktiven Modus kam keine Datenverbindung zustande (Router oder Firewall); der passive "
     "Modus ist die Voreinstellung"},
    {Reason::ActiveModeWithTlsUnavailable,
     "Verschlüsselt (FTPS) geht der aktive Modus mit dieser libcurl-Version nicht (ab 8.0); "
     "wählen Sie den passiven Modus"},
    {Reason::ServerDiskFull, "Auf dem Server ist kein Platz mehr frei ({1})"},
    {Reason::ServerRefusedFile, "Der Server hat „{1}“ nicht angenommen"},
    {Reason::UploadArrivedIncomplete, "„{1}“ kam unvollständig an: {2} von {3} Bytes"},
    {Reason::RenameIntoPlaceRefused,
     "Der Server lässt „{1}“ nicht vom vorläufigen Namen an seinen Platz umbenennen"},
    {Reason::ConnectionToServerLost, "Die Verbindung zum Server ist abgebrochen"},
    {Reason::TrustFileNotWritten,
     "Die Liste vertrauter Server „{1}“ kann nicht geschrieben werden"},
    {Reason::NotAFingerprint,
     "„{1}“ ist kein Fingerabdruck (SHA256: und 43 Zeichen, oder 64 Hexadezimalziffern)"},
    {Reason::NoSettingsPlace, "Für die Einstellungen gibt es keinen Ort: Weder XDG_CONFIG_HOME "
                              "noch HOME nennt einen Ordner"},
    {Reason::EncryptionDisappeared,
     "Achtung: Der Server „{1}“, dem Sie vertraut haben, bietet auf einmal keine Verschlüsselung "
     "(TLS) mehr an! Jemand könnte sich zwischen Sie und den Server geschaltet haben; Kennwort "
     "und Dateien werden nicht gesendet"},
    {Reason::UploadFileNotRegular,
     "„{1}“ ist keine gewöhnliche Datei (etwa eine Verknüpfung) und wird nicht hochgeladen"},
    {Reason::UploadFileNotWritten,
     "„{1}“ hat die Galerie nicht geschrieben; die Datei wird nicht hochgeladen"},
    {Reason::UploadFileNotAsBuilt, "„{1}“ enthält nicht mehr, was die Galerie geschrieben hat, "
                                   "und wird nicht hochgeladen"},
    {Reason::ServerStoppedAnswering,
     "Der Server „{1}“ hat {2} {3} Sekunden lang nicht geantwortet"},
    {Reason::StepConnecting, "beim Verbindungsaufbau"},
    {Reason::StepHandshake, "beim Aushandeln der Verschlüsselung ({1})"},
    {Reason::StepLogin, "bei der Anmeldung"},
    {Reason::StepEnterFolder, "beim Öffnen des Ordners „{1}“"},
    {Reason::StepMakeFolder, "beim Anlegen des Ordners „{1}“"},
    {Reason::StepDeleteFile, "beim Löschen von „{1}“"},
    {Reason::StepDataConnection, "beim Aufbau der Datenverbindung"},
    {Reason::StepSending, "beim Senden von „{1}“"},
    {Reason::StepReading, "beim Lesen von „{1}“"},
    {Reason::StepCheckingSize, "beim Prüfen der Größe von „{1}“"},
    {Reason::StepRenaming, "beim Umbenennen von „{1}“ an seinen Platz"},
    {Reason::UploadCancelled, "Das Hochladen wurde abgebrochen"},
    {Reason::HostKeyKindUnsupported,
     "Der Server „{1}“ weist sich nur mit Schlüsselarten aus, die dieses Programm nicht prüfen "
     "kann ({2})"},
    {Reason::HostKeyRsaNeedsSha1,
     "RSA-Schlüssel prüft die hier eingesetzte libssh2 nur mit SHA-1 (ssh-rsa), und das bietet "
     "der Server nicht mehr an"},
    {Reason::AskForCheckableHostKey,
     "Bitten Sie den Anbieter um einen Ed25519- oder ECDSA-Schlüssel für den Server, oder wählen "
     "Sie FTPS"},
    {Reason::SshHandshakeFailed,
     "Die verschlüsselte Verbindung (SSH) zum Server kam nicht zustande"},

    // cli/
    {Reason::NoPicturesInFolder,
     "Keine Bilder (*.jpg, *.bmp, *.png, *.jpeg, *.webp, *.heic, *.heif, *.avif) in „{1}“"},
    {Reason::NotAPictureFile, "„{1}“ ist keine Bilddatei"},
    {Reason::StyleSheetNotReadable, "Die Stilvorlage „{1}“ ist keine lesbare Datei"},

    // app/
    {Reason::FolderOpensAlone,
     "Ein Ordner wird nur allein geöffnet, nicht zusammen mit anderen Angaben: „{1}“"},
    {Reason::NeitherPictureNorFolder, "„{1}“ ist weder eine Bilddatei noch ein Ordner"},
};

// Walks the table in order; row i must hold the Reason whose value is i. Example: if two rows were
// swapped, the first of them would hold value i+1 at index i and the check would fail. A missing
// row makes every later row one too high; a repeated row makes the next one too low.
constexpr bool tableFollowsEnum()
{
    int index = 0;
    for (const ReasonEntry& entry : kReasons)
        if (static_cast<int>(entry.reason) != index++)
            return false;
    // Every row matched its index. The count must also reach Reason::Count, so a table that stops
    // short fails even though every row it has is in place.
    return index == static_cast<int>(Reason::Count);
}
// Evaluated by the compiler, so a table out of step with the enum stops the build instead of
// showing a wrong message at run time.
static_assert(tableFollowsEnum(),
              "common/Reasons.cpp must list every Reason once, in the order of the enum");

// One errno value and the German words shown for it.
struct SystemErrorEntry {
    // Keyed by the errno macros rather than by position, so the numbers the platform gives them do
    // not matter.
    int number;
    std::string_view text;
};

// Our own German words for the errno values a file, process or network
// operation of this program can meet.
constexpr SystemErrorEntry kSystemErrors[] = {
    {EPERM, "Vorgang nicht erlaubt"},
    {ENOENT, "Datei oder Ordner nicht vorhanden"},
    {ESRCH, "Prozess nicht vorhanden"},
    {EINTR, "Unterbrochen"},
    {EIO, "Ein-/Ausgabefehler"},
    {ENXIO, "Gerät oder Adresse nicht vorhanden"},
    {E2BIG, "Argumentliste zu lang"},
    {ENOEXEC, "Programmdatei nicht ausführbar"},
    {EBADF, "Ungültiger Dateideskriptor"},
    {ECHILD, "Kein Kindprozess vorhanden"},
    {EAGAIN, "Vorübergehend nicht verfügbar, bitte erneut versuchen"},
    {ENOMEM, "Nicht genug Speicher"},
    {EACCES, "Zugriff verweigert"},
    {EFAULT, "Ungültige Adresse im Speicher"},
    {EBUSY, "Gerät oder Datei wird gerade benutzt"},
    {EEXIST, "Datei ist schon vorhanden"},
    {EXDEV, "Verschieben zwischen Datenträgern nicht möglich"},
    {ENODEV, "Gerät nicht vorhanden"},
    {ENOTDIR, "Ist kein Ordner"},
    {EISDIR, "Ist ein Ordner"},
    {EINVAL, "Ungültiges Argument"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {EMFILE, "Zu viele offene Dateien"},
    {ETXTBSY, "Programmdatei wird gerade benutzt"},
    {EFBIG, "Datei ist zu groß"},
    {ENOSPC, "Kein Platz mehr auf dem Datenträger"},
    {ESPIPE, "Ungültige Positionierung"},
    {EROFS, "Datenträger ist schreibgeschützt"},
    {EMLINK, "Zu viele Verweise"},
    {EPIPE, "Verbindung zum Empfänger unterbrochen"},
    {ERANGE, "Ergebnis außerhalb des Wertebereichs"},
    {EDEADLK, "Verklemmung vermieden"},
    {ENAMETOOLONG, "Name ist zu lang"},
    {ENOLCK, "Keine Sperre verfügbar"},
    {ENOSYS, "Funktion nicht verfügbar"},
    {ENOTEMPTY, "Ordner ist nicht leer"},
    {ELOOP, "Zu viele Ebenen symbolischer Verweise"},
    {EOVERFLOW, "Wert zu groß für den Datentyp"},
    {EILSEQ, "Ungültige Zeichenfolge"},
    {ENOTSOCK, "Ist keine Netzwerkverbindung"},
    {EADDRINUSE, "Adresse wird schon benutzt"},
    {EADDRNOTAVAIL, "Adresse nicht verfügbar"},
    {ENETDOWN, "Netz ist ausgefallen"},
    {ENETUNREACH, "Netz nicht erreichbar"},
    {ECONNABORTED, "Verbindung abgebrochen"},
    {ECONNRESET, "Verbindung von der Gegenseite zurückgesetzt"},
    {ENOBUFS, "Kein Pufferspeicher verfügbar"},
    {ENOTCONN, "Nicht verbunden"},
    {ETIMEDOUT, "Zeitüberschreitung"},
    {ECONNREFUSED, "Verbindung abgelehnt"},
    {EHOSTDOWN, "Rechner ist ausgeschaltet"},
    {EHOSTUNREACH, "Rechner nicht erreichbar"},
    {EALREADY, "Vorgang läuft bereits"},
    {EINPROGRESS, "Vorgang läuft noch"},
    {ESTALE, "Veralteter Verweis auf eine Netzwerkdatei"},
    {EDQUOT, "Speicherkontingent überschritten"},
    {ECANCELED, "Vorgang abgebrochen"},
    {EOPNOTSUPP, "Vorgang wird nicht unterstützt"},
};

} // namespace

// Lookup by position, with no search. A value at or past the table's size, such as Reason::Count
// or a negative value that wrapped to a huge size_t, gives an empty view instead of reading past
// the array.
std::string_view reasonTemplate(Reason reason)
{
    const auto index = static_cast<std::size_t>(reason);
    return index < std::size(kReasons) ? kReasons[index].text : std::string_view();
}

// Copies the template character by character, replacing each "{d}", with d from 1 to 9, by the
// text of argument d-1. Example: CannotOpen with the arguments "a.jpg" and "Zugriff verweigert"
// gives „a.jpg“ kann nicht geöffnet werden: Zugriff verweigert. An unknown Reason has an empty
// template and gives an empty string.
std::string reasonText(Reason reason, std::initializer_list<ReasonArgument> arguments)
{
    const std::string_view pattern = reasonTemplate(reason);
    std::string text;
    // Reserves the template's length as a starting size; the arguments may lengthen the result
    // further.
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A placeholder needs all three characters inside the template, hence i + 2 < size. "{0}"
        // and "{10}" are not placeholders: '0' is below '1', and in "{10}" the character after '1'
        // is '0', not '}'. Both are copied literally.
        const bool placeholder = pattern[i] == '{' && i + 2 < pattern.size() &&
                                 pattern[i + 1] >= '1' && pattern[i + 1] <= '9' &&
                                 pattern[i + 2] == '}';
        // Every other byte is copied unchanged, including the bytes of UTF-8 characters such as „.
        // Those bytes are all 0x80 or above, so none of them can look like '{', a digit or '}'.
        if (!placeholder) {
            text += pattern[i];
            continue;
        }
        // The digit '1' selects argument 0, and '9' selects argument 8.
        const auto number = static_cast<std::size_t>(pattern[i + 1] - '1');
        // A placeholder without a matching argument is dropped, not left as "{3}".
        // PictureSideTooLarge given only "PNG" yields "PNG-Bild mit  x  Bildpunkten; …". Extra
        // arguments are ignored.
        if (number < arguments.size())
            text += std::data(arguments)[number].text;
        // Moves i onto the closing brace; the loop's ++i then steps past it, so the three
        // characters are consumed as one.
        i += 2;
    }
    return text;
}

// Searches the table from the start; the first row with the number wins. The table is small and
// searched only when a message is built, so no index is kept.
std::string systemErrorText(int errorNumber)
{
    for (const SystemErrorEntry& entry : kSystemErrors)
        if (entry.number == errorNumber)
            return std::string(entry.text);
    // Numbers without a row, including 0 and negative values, get a generic text with the number,
    // such as "Systemfehler 999", so the caller always has something to show.
    return "Systemfehler " + std::to_string(errorNumber);
}

} // namespace pf
