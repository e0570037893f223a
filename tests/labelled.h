#ifndef BYVALUE_TESTS_LABELLED_H
#define BYVALUE_TESTS_LABELLED_H

#include <gtest/gtest.h>

#include <string>

// Names each case of a parameterised test after the label field of its row.
struct by_label {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& row) const
    {
        return row.param.label;
    }
};

#endif
