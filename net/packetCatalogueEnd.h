/// @file Ends one expansion of packetCatalogue.def: forgets the words of its
/// description, so that the next expansion can give them another meaning.
// No include guard: included after every expansion.
#undef PACKET
#undef FIELD
#undef BYTES
#undef TEXT
#undef TAIL
#undef TEXT_TAIL
#undef RECORDS
#undef REST
#undef END_PACKET
