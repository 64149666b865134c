#pragma once
#include <QString>

namespace cordavo {

struct GenerationRequest;

// The batch that removes a node's cordless configuration from the PBX: every generated subscriber (the
// non-masters, then the masters), then the extension links and hunt groups of every generated board, in the
// node's command language. It is only written, never run here. The file opens with a comment saying what
// running it does.

inline constexpr int kDeleteBatchWritten = 0;
inline constexpr int kDeleteBatchCancelled = 1;

// Writes the delete batch of the catalogue's node nodeName. With an empty fileName the file is chosen through
// request (none chosen: kDeleteBatchCancelled, nothing written) and its name is told afterwards. The file is
// written whole or not at all; failures raise (store and file errors; the generator tells its file errors
// through request.Fb first).
int WriteDeleteBatch(const QString& nodeName, const QString& fileName, GenerationRequest& request);

} // namespace cordavo
