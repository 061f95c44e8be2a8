#include "app/PreviewHandlers.h"

namespace pf::app {

void previewSelectedPicture(Program& program) { (void)program; }

void rotatePreview(Program& program) { (void)program; }

void saveRotatedPicture(Program& program) { (void)program; }

} // namespace pf::app
