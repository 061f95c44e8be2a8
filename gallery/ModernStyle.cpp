/*
 * Produces the design's style sheet and script text. modernStyleSheet writes the gallery's
 * settings as custom properties on :root. It adds a dark scheme only for the default colours, then
 * the fixed layout, which reads its colours, border and thumbnail width from those properties. The
 * script is fixed text, returned as it stands.
 */
#include "gallery/ModernStyle.h"

namespace pf::gallery {

namespace {

// Every tap target is at least 44 CSS pixels in both directions; a picture
// never grows past the screen's width, and on a view page not past its height
// either, so no page scrolls sideways from a 320 pixel phone upwards.
constexpr std::string_view kLayout = R"(*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%}
body{margin:0 auto;padding:1rem;max-width:90rem;background:var(--background);color:var(--text);font:1rem/1.5 system-ui,-apple-system,"Segoe UI",sans-serif}
a{color:var(--link)}
h1{font-size:1.6rem;margin:0 0 .5rem}
.description{margin:.5rem 0 1rem;overflow-wrap:anywhere}
.grid{list-style:none;margin:0;padding:0;display:grid;grid-template-columns:repeat(auto-fill,minmax(min(var(--thumbnail),100%),1fr));gap:.75rem}
.grid li{display:flex}
.grid a{flex:1;display:flex;align-items:center;justify-content:center;min-height:44px;padding:.25rem;border-radius:.25rem;background:var(--tile)}
img{border:var(--border) solid var(--text);max-width:100%;height:auto}
.view .gallery{margin:0 0 .5rem}
.view .gallery a{display:inline-flex;align-items:center;min-height:44px}
figure{margin:0;text-align:center}
figure img{display:block;margin:0 auto;width:auto;max-height:calc(100vh - 10rem)}
figcaption{margin-top:.5rem;overflow-wrap:anywhere}
nav{display:flex;flex-wrap:wrap;justify-content:center;gap:.5rem;margin:1rem 0}
nav a,nav .gap{display:inline-flex;align-items:center;justify-content:center;min-width:44px;min-height:44px;padding:0 .75rem;border-radius:.25rem}
nav a{background:var(--tile);text-decoration:none}
nav a[aria-current]{font-weight:bold;outline:2px solid currentColor;outline-offset:-2px}
a:focus-visible{outline:3px solid var(--link);outline-offset:2px}
)";

// Only the four colour properties change; since it follows the :root rule, its values win under a
// dark preference.
constexpr std::string_view kDarkScheme =
    R"(@media (prefers-color-scheme:dark){:root{--background:#121212;--text:#eeeeee;--link:#9cc3ff;--tile:#2a2a2a}}
)";

// The script reads the head's link elements, not the visible links. Keys with a modifier are left
// to the browser, and a touch with more than one finger cancels the swipe. A swipe counts only
// when it runs over 60 pixels and more than twice as far across as down, so scrolling does not
// turn pages; a swipe to the right goes back.
constexpr std::string_view kScript =
    R"(// Arrow keys and swipes lead to the previous and the next page.
(function () {
  function go(rel) {
    var link = document.querySelector('link[rel="' + rel + '"]');
    if (link) location.href = link.href;
  }
  document.addEventListener('keydown', function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    if (event.key === 'ArrowLeft') go('prev');
    else if (event.key === 'ArrowRight') go('next');
  });
  var startX = null, startY = 0;
  document.addEventListener('touchstart', function (event) {
    if (event.touches.length !== 1) { startX = null; return; }
    startX = event.touches[0].clientX;
    startY = event.touches[0].clientY;
  }, {passive: true});
  document.addEventListener('touchend', function (event) {
    if (startX === null) return;
    var dx = event.changedTouches[0].clientX - startX;
    var dy = event.changedTouches[0].clientY - startY;
    startX = null;
    if (Math.abs(dx) > 60 && Math.abs(dx) > 2 * Math.abs(dy)) go(dx > 0 ? 'prev' : 'next');
  }, {passive: true});
})();
)";

// Compares against a default-constructed GallerySettings, so it follows whatever defaults that
// type sets; only background and text colour count.
bool defaultColours(const GallerySettings& settings)
{
    const GallerySettings defaults;
    return settings.backgroundColour == defaults.backgroundColour &&
           settings.textColour == defaults.textColour;
}

} // namespace

std::string modernStyleSheet(const GallerySettings& settings)
{
    // The chosen colours; links keep the text's colour unless the colours
    // are the defaults, where a blue with enough contrast marks them.
    std::string sheet = ":root{color-scheme:";
    // "light dark" only when the dark scheme below is added, so the browser's own controls do not
    // turn dark on custom colours.
    sheet += defaultColours(settings) ? "light dark" : "light";
    sheet +=
        ";--background:" + settings.backgroundColour + ";--text:" + settings.textColour +
        ";--link:" + (defaultColours(settings) ? std::string("#0b57d0") : settings.textColour) +
        ";--tile:" + (defaultColours(settings) ? std::string("#f0f0f0") : "transparent") +
        ";--border:" + std::to_string(settings.borderWidth) +
        "px;--thumbnail:" + std::to_string(thumbWidth(settings.thumbSize)) + "px}\n";
    if (defaultColours(settings))
        sheet += kDarkScheme;
    sheet += kLayout;
    return sheet;
}

std::string_view modernScript()
{
    return kScript;
}

} // namespace pf::gallery
