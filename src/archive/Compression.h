#pragma once

// The archive store's compression of attachments. TArquivos hands its
// CompactaImagem, CompactaDocumento and DesCompactaDocumento to these.
//
// None of them keeps state, shows a message or throws: a blank answer means
// "there is no compressed version", and the caller goes on with the file as
// it came. Paths are given and answered in the product's own form; a
// backslash is read as a separator where the local disk uses "/".

#include <QString>

// Re-encodes the image as a JPEG of quality `QualidadeIMG` (0 to 100; any
// other value means 50) into the temporary folder as "TMP_ANX." followed
// by `TipoIMG`, and answers that path. The file of that name is deleted
// first, on every call. `TipoIMG` is the upper-cased extension and must be
// a non-empty piece of "BMP,JPG,TIFF,PNG"; the image is read as that type
// only, so content of another type gives a blank answer.
QString CompactaImagem(const QString& CaminhoIMG, const QString& TipoIMG, int QualidadeIMG);

// Compresses the file into one zlib stream at the best compression level,
// written into the temporary folder under the file's name with its
// extension replaced by ".ZIP", and answers that path. `TipoDOC` and
// `QualidadeDOC` have no effect.
QString CompactaDocumento(const QString& CaminhoDOC, const QString& TipoDOC, int QualidadeDOC);

// Restores a file written by CompactaDocumento beside it, under its path
// with the extension replaced by "." followed by `TipoDOC`, and answers
// that path. A file that is not a whole zlib stream gives a blank answer
// and leaves any file of the target's name as it was. `QualidadeDOC` has
// no effect.
QString DesCompactaDocumento(const QString& CaminhoDOC, const QString& TipoDOC, int QualidadeDOC);
