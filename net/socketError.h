/// @file Error codes of the socket layer; a socket keeps the last one it met.
#pragma once

enum MxSocketError
{
    mxeNO_ERROR = 0,
    mxeUNSUPPORED_OR_BAD_PROTOCOL = 1,
    mxeBAD_ADDRESS = 2,
    mxeBAD_CLIENT_SERVER_OPTION = 3,
    mxeBAD_IP_ADDRESS = 4,
    mxeBAD_IPX_ADDRESS = 5,
    mxeUNABLE_TO_START_WINDOWS = 6,
    mxeUNABLE_TO_OPEN_SOCKET = 7,
    mxeUNABLE_TO_LOOKUP_NAME = 8,
    mxeUNABLE_TO_CONNECT = 9,
    mxeUNABLE_TO_BIND = 10,
    mxeUNABLE_TO_LISTEN = 11,
    mxeUNABLE_TO_SET_OPTION = 12,
};
