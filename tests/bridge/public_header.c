/* The game's side may be C: the public header and its layout checks compile as C11. */
#include "cdpc_dlss.h"

const CdpcDlssApi *cdpcDlssHeaderCheck(CdpcDlssGetApiFn getApi);

const CdpcDlssApi *cdpcDlssHeaderCheck(CdpcDlssGetApiFn getApi)
{
    return getApi();
}
