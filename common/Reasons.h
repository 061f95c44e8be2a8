#pragma once
// Why an operation failed, in German: the one table of reasons that the window
// shows and the command line prints.
//
// To add a reason:
//   1. add a name to `Reason` below, in the group of the folder that raises it
//      (one name a line, at the end of its group);
//   2. add its German text on one line at the same place of the table in
//      common/Reasons.cpp. "{1}", "{2}", ... stand for the arguments given to
//      fail() or reasonText(), in that order: a path, a number, a reason.
// The build refuses a table whose order differs from the enum's, and
// ReasonsTest checks every text (German words, its placeholders).
// For an errno value write systemErrorText(errno), never strerror(): the C
// library speaks English here.

#include "common/Result.h"

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pf {

enum class Reason {
    // common/
    NoAddressToOpen,
    AddressHasNulByte,
    AddressBeginsWithDash,
    CannotStartOpener,

    // files/ (and every folder that reads or writes files)
    NoFileName,
    PathIsFolder,
    NotAReadableFile,
    NotARegularFile,
    CannotOpen,
    CannotRead,
    CannotCreate,
    CannotWrite,
    CannotCreateTemporaryBeside,
    CannotSetPermissions,
    CannotFlush,
    CannotReplace,
    NoMemoryToRead,
    IsSymbolicLink,
    FileTooLarge,
    FolderInUse,
    CannotLock,
    NotAContentHash,
    NoWritePermission,
    CannotKeepOwner,
    CopyOntoItself,

    // imaging/: pictures in general
    EmptyFile,
    UnknownPictureFormat,
    NotTurnableFormat,
    TurnNotMultipleOf90,
    PictureHasNoPixels,
    PictureSideTooLarge,
    PictureDoesNotFitMemory,
    NoMemoryForPictureOfSize,
    NoMemoryToTurn,
    NoMemoryToScale,

    // imaging/: BMP and ICO
    NotABmp,
    BmpHeaderTruncated,
    BmpHeaderSizeUnknown,
    BmpNoPixels,
    BmpBitDepthUnsupported,
    BmpRle8Needs8Bits,
    BmpRle4Needs4Bits,
    BmpBitFieldsNeed16Or32Bits,
    BmpCompressionUnsupported,
    BmpBitFieldsTruncated,
    BmpRleWithoutEndMarker,
    BmpPixelDataTruncated,
    BmpPixelDataPastEnd,
    EmptyPictureAsBmp,
    PictureTooLargeForBmp,
    NoMemoryToWriteBmp,
    NotAnIcon,
    IconDirectoryTruncated,
    IconImagePastEnd,
    IconImageTruncated,
    IconColourTableTruncated,

    // imaging/: JPEG
    NotAJpeg,
    JpegHeaderTruncated,
    JpegWithoutFrameHeader,
    JpegHeaderEndsBeforeScan,
    JpegPrecisionUnsupported,
    JpegColourSpaceUnsupported,
    JpegSubsamplingUnsupported,
    JpegDataTruncated,
    JpegDataDamaged,
    JpegTooManyScans,
    JpegMarkersPastEnd,
    JpegCannotTurnLosslessly,
    CannotStartJpegTurbo,
    EmptyPictureAsJpeg,
    NoMemoryForJpeg,
    NoMemoryToDecodeJpeg,
    NoMemoryToEncodeJpeg,

    // imaging/: PNG
    NotAPng,
    PngHeaderTruncated,
    PngColourFormatUnsupported,
    PngSampleFormatUnsupported,
    PngDataTruncated,
    PngChecksumWrong,
    PngChunkTooLarge,
    PngSideTooLarge,
    PngDataDamaged,
    PngTooLargeToTurn,
    NoMemoryForPng,
    NoMemoryToReadPng,
    NoMemoryToDecodePng,
    NoMemoryToTurnPng,
    NoMemoryToWritePng,

    // imaging/: colour profiles
    ColourProfileIncomplete,
    ColourProfileUnreadable,
    ColourProfileNotForPictures,
    ColourProfileWrongColourSpace,
    ColourProfileNotConvertible,

    // imaging/: WebP and HEIF
    NotAWebp,
    WebpHeaderTruncated,
    WebpDataTruncated,
    WebpDataDamaged,
    WebpFeatureUnsupported,
    WebpAnimationUnreadable,
    NoMemoryToDecodeWebp,
    NotAHeif,
    HeifDataTruncated,
    HeifDataDamaged,
    HeifFeatureUnsupported,
    NoMemoryToDecodeHeif,
    HeifTooLargeToDecode,
    TurnedFormatNotWritable,

    // imaging/: fonts
    NoMemoryToMatchFont,
    NoFontMatches,
    NoFontFile,
    FontSizeUnsupported,
    CannotStartFreeType,
    CannotOpenFontFile,
    CannotSizeFont,

    // gallery/
    NoMemoryForPicture,
    SourceUnreadable,
    SourceIsFolder,
    SourceNotARegularFile,
    PageNumberBackground,
    PageNumberFont,
    NoMemoryForPageNumber,
    OutputFolderNotAbsolute,
    ViewSizeOutOfRange,
    ThumbSizeOutOfRange,
    DescriptionPositionOutOfRange,
    DescriptionSizeOutOfRange,
    BorderWidthOutOfRange,
    ColumnsOutOfRange,
    RowsOutOfRange,
    QualityOutOfRange,
    BackgroundColourMalformed,
    TextColourMalformed,
    NoStyleSheet,
    NoMemoryForBuild,
    UnexpectedFault,
    NotABuildRecord,
    BuildRecordTooNew,
    BuildRecordDamaged,

    // publish/
    SettingsFileNotCreated,
    UploadRecordForeign,
    UploadRecordDamaged,
    UserNameHasLineBreak,
    PasswordHasLineBreak,
    RemoteFolderHasLineBreak,
    RemoteFolderRefused,
    SettingsFolderNotCreated,
    SettingsFolderNotAFolder,
    ServerNotFound,
    ServerRefusesConnection,
    ServerNotAnswering,
    NotAnFtpServer,
    NotAnSshServer,
    ServerRequiresTls,
    ServerOffersNoTls,
    TlsHandshakeFailed,
    CertificateUnknown,
    CertificateChanged,
    HostKeyUnknown,
    HostKeyChanged,
    CertificateSelfSigned,
    CertificateUnknownIssuer,
    CertificateOutOfDate,
    CertificateOtherName,
    CertificateUnverifiable,
    LoginRefused,
    KeyLoginRefused,
    KeyFileUnusable,
    PassiveModeRefused,
    ActiveModeFailed,
    ActiveModeWithTlsUnavailable,
    ServerDiskFull,
    ServerRefusedFile,
    UploadArrivedIncomplete,
    RenameIntoPlaceRefused,
    ConnectionToServerLost,
    TrustFileNotWritten,
    NotAFingerprint,
    NoSettingsPlace,
    EncryptionDisappeared,
    UploadFileNotRegular,
    UploadFileNotWritten,
    UploadFileNotAsBuilt,
    ServerStoppedAnswering,
    StepConnecting,
    StepHandshake,
    StepLogin,
    StepEnterFolder,
    StepMakeFolder,
    StepDeleteFile,
    StepDataConnection,
    StepSending,
    StepReading,
    StepCheckingSize,
    StepRenaming,
    UploadCancelled,
    HostKeyKindUnsupported,
    HostKeyRsaNeedsSha1,
    AskForCheckableHostKey,
    SshHandshakeFailed,

    // cli/
    NoPicturesInFolder,
    NotAPictureFile,
    StyleSheetNotReadable,

    // app/
    FolderOpensAlone,
    NeitherPictureNorFolder,

    Count // keep last: the number of reasons
};

// The text of a reason with its placeholders, as the table holds it.
std::string_view reasonTemplate(Reason reason);

// One argument of a reason: a text or a whole number.
struct ReasonArgument {
    ReasonArgument(std::string_view value) : text(value) {}
    ReasonArgument(const std::string& value) : text(value) {}
    ReasonArgument(const char* value) : text(value) {}
    template <std::integral Number> ReasonArgument(Number value) : text(std::to_string(value)) {}
    std::string text;
};

// The German text of a reason, "{n}" replaced by the n-th argument.
std::string reasonText(Reason reason, std::initializer_list<ReasonArgument> arguments = {});

// A failed result carrying the reason's German text.
template <typename... Arguments> Error fail(Reason reason, const Arguments&... arguments)
{
    return Error{reasonText(reason, {ReasonArgument(arguments)...})};
}

// German words for an errno value ("Zugriff verweigert" for EACCES); a value
// without words of its own reads "Systemfehler <n>".
std::string systemErrorText(int errorNumber);

} // namespace pf
