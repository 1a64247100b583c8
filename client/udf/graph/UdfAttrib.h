// The vocabulary in which user-defined feature graphs are annotated: attributes measure one
// property of a node or an arc (its DTS numbers, surface type, the angle across an edge, ...),
// relations test one relationship between two nodes or two arcs (coplanar faces, parallel edges).
//
// The same objects serve as prototypes (one per kind, in the library's prototype lists) and as bound
// copies on a graph's nodes and arcs: evaluating a graph offers every prototype to every node, arc or
// pair, and where the kind applies a copy carrying the measured value is attached. On a template's
// graph the copies also carry a level and a tolerance that say how strictly a part's node or arc must
// reproduce the stored value.
//
// Levels: a negative own level switches the object off (it holds everywhere); a level argument of -1
// makes the object use its own level; setting a tolerance resets the level to 0, so callers set the
// tolerance first and the level second.
//   real attributes: 0 always; 1 v - t < x < v + t; 2 x > v + t; 3 x < v - t; 4 low + t < x < high - t;
//                    5 x and v truncated to integers are equal; any other level never.
//   integer attributes: 0 always; 1 x = v; 2 x >= v; 3 x <= v; any other level never.
//   angle relations: level 0 v - t < x < v + t, every other level v - 0.01 < x < v + 0.01.
//
// Categories group kinds for bulk changes: 1 the angle kinds, 2 the relations, 3 surface type and
// volume sense, 4 and 7 the DTS kinds, 5 convexity, 8 arc length.
#pragma once

#include <cmath>
#include <ostream>

class udf_node;
class udf_arc;

template <class T> class udf_attrib {
public:
    udf_attrib() = default;
    udf_attrib(const udf_attrib&) = default;
    udf_attrib& operator=(const udf_attrib&) = delete;
    virtual ~udf_attrib() = default;

    virtual udf_attrib* clone() const = 0;
    // A bound copy with the measured value when the kind applies to the entity; the caller owns it.
    virtual bool create_if_holds(const T& entity, udf_attrib*& out) const = 0;
    virtual bool holds_at_level(const T& entity, int level) const = 0;
    virtual bool is_in_category(int) const { return false; }
    virtual void set_level(int) {}
    virtual void set_tolerance(double) {}
    // The text element of the attribute (the graph being written is not read).
    virtual void write_xml(std::ostream&, const T*) const {}
    virtual int type_id() const { return 0; }
    // The kind's name, as its text form writes it.
    virtual const char* name() const = 0;

    const T* entity() const { return m_entity; }
    void set_entity(const T* entity) { m_entity = entity; }
    int kind_number() const { return m_kindNumber; }

protected:
    explicit udf_attrib(int kindNumber) : m_kindNumber(kindNumber) {}

private:
    const T* m_entity = nullptr;
    int m_kindNumber = 0;
};

template <class T, class V> class udf_value_attrib : public udf_attrib<T> {
public:
    virtual V evaluate(const T& entity) const = 0;
    virtual bool applies_to(const T&) const { return true; }
    virtual void on_change() {}

    bool create_if_holds(const T& entity, udf_attrib<T>*& out) const override {
        if (!applies_to(entity))
            return false;
        auto* copy = dynamic_cast<udf_value_attrib*>(this->clone());
        if (!copy)
            return false;
        copy->set_entity(&entity);
        copy->set_value(evaluate(entity));
        out = copy;
        return true;
    }
    bool holds_at_level(const T& entity, int level) const override {
        if (m_level < 0)
            return true;
        return compare(entity, level >= 0 ? level : m_level);
    }
    void set_level(int level) override { m_level = level; }
    void set_tolerance(double tolerance) override {
        m_level = 0;
        m_tolerance = tolerance;
        on_change();
    }

    V value() const { return m_value; }
    void set_value(V value) {
        m_value = value;
        on_change();
    }
    int level() const { return m_level; }
    double tolerance() const { return m_tolerance; }

protected:
    explicit udf_value_attrib(int kindNumber, double tolerance = 0.0)
        : udf_attrib<T>(kindNumber), m_tolerance(tolerance) {}
    virtual bool compare(const T& entity, int level) const { return level != 1 || evaluate(entity) == m_value; }

private:
    V m_value = V();
    int m_level = 1;
    double m_tolerance = 0.0;
};

template <class T> class udf_value_attrib_int : public udf_value_attrib<T, int> {
protected:
    explicit udf_value_attrib_int(int kindNumber) : udf_value_attrib<T, int>(kindNumber) {}
    bool compare(const T& entity, int level) const override {
        const int x = this->evaluate(entity);
        const int v = this->value();
        switch (level) {
        case 0: return true;
        case 1: return x == v;
        case 2: return x >= v;
        case 3: return x <= v;
        default: return false;
        }
    }
};

template <class T> class udf_value_attrib_double : public udf_value_attrib<T, double> {
public:
    double high() const { return m_high; }
    double low() const { return m_low; }

protected:
    explicit udf_value_attrib_double(int kindNumber) : udf_value_attrib<T, double>(kindNumber, 1e-6) {}
    bool compare(const T& entity, int level) const override {
        const double x = this->evaluate(entity);
        const double v = this->value();
        const double t = this->tolerance();
        switch (level) {
        case 0: return true;
        case 1: return v - t < x && x < v + t;
        case 2: return x > v + t;
        case 3: return x < v - t;
        case 4: return m_low + t < x && x < m_high - t;
        case 5: return Truncated(x) == Truncated(v);
        default: return false;
        }
    }

private:
    // Toward zero, saturating where the value is out of range or NaN.
    static long long Truncated(double x) {
        if (std::isnan(x))
            return 0;
        if (x >= 2147483647.0)
            return 2147483647LL;
        if (x <= -2147483648.0)
            return -2147483648LL;
        return static_cast<long long>(std::trunc(x));
    }

    double m_high = 0.0;
    double m_low = 0.0;
};

template <class T> class udf_relation {
public:
    udf_relation(const udf_relation&) = default;
    udf_relation& operator=(const udf_relation&) = delete;
    virtual ~udf_relation() = default;

    virtual udf_relation* clone() const = 0;
    virtual bool create_if_holds(const T& first, const T& second, udf_relation*& out) const = 0;
    virtual bool holds_at_level(const T& first, const T& second, int level) const = 0;
    virtual bool is_in_category(int) const { return false; }
    virtual void set_level(int) {}
    virtual void set_tolerance(double) {}
    virtual void write_xml(std::ostream&, const T*) const {}
    virtual int type_id() const { return 0; }
    virtual const char* name() const = 0;

    const T* parent1() const { return m_parent1; }
    const T* parent2() const { return m_parent2; }
    void set_parent1(const T* parent) { m_parent1 = parent; }
    void set_parent2(const T* parent) { m_parent2 = parent; }
    int kind_number() const { return m_kindNumber; }

protected:
    explicit udf_relation(int kindNumber) : m_kindNumber(kindNumber) {}

private:
    const T* m_parent1 = nullptr;
    const T* m_parent2 = nullptr;
    int m_kindNumber = 0;
};

template <class T, class V> class udf_value_relation : public udf_relation<T> {
public:
    // The raw value; false when it cannot be measured.
    virtual bool measure(const T& first, const T& second, V& value) const = 0;
    // Whether the relation holds between the two, giving its value.
    virtual bool holds(const T& first, const T& second, V& value) const { return measure(first, second, value); }
    virtual void on_change() {}

    bool create_if_holds(const T& first, const T& second, udf_relation<T>*& out) const override {
        V v = V();
        if (!holds(first, second, v))
            return false;
        auto* copy = dynamic_cast<udf_value_relation*>(this->clone());
        if (!copy)
            return false;
        copy->set_value(v);
        copy->set_parent1(&first);
        copy->set_parent2(&second);
        out = copy;
        return true;
    }
    bool holds_at_level(const T& first, const T& second, int level) const override {
        if (m_level < 0)
            return true;
        return compare(first, second, level >= 0 ? level : m_level);
    }
    void set_level(int level) override { m_level = level; }
    void set_tolerance(double tolerance) override {
        m_level = 0;
        m_tolerance = tolerance;
        on_change();
    }

    V value() const { return m_value; }
    void set_value(V value) {
        m_value = value;
        on_change();
    }
    int level() const { return m_level; }
    double tolerance() const { return m_tolerance; }

protected:
    explicit udf_value_relation(int kindNumber) : udf_relation<T>(kindNumber) {}
    virtual bool compare(const T& first, const T& second, int) const {
        V x = V();
        return measure(first, second, x) && x == m_value;
    }

private:
    V m_value = V();
    int m_level = 1;
    double m_tolerance = 0.0;
};

template <class T> class udf_angle_relation : public udf_value_relation<T, double> {
protected:
    explicit udf_angle_relation(int kindNumber) : udf_value_relation<T, double>(kindNumber) {}
    bool compare(const T& first, const T& second, int level) const override {
        double x = 0.0;
        if (!this->measure(first, second, x))
            return false;
        const double v = this->value();
        const double t = level == 0 ? this->tolerance() : 0.01;
        return v - t < x && x < v + t;
    }
};

// --- the kinds ---

// True when the angle is a whole multiple of a right angle (within 1e-10).
bool IsRightMultiple(double angle);
// The angle between the lines of two vectors, in [0, pi/2]; 0 when either is the null vector.
class QVVector;
double LineAngle(const QVVector& a, const QVVector& b);

// One class per kind: its clone, name, type id, category and text form.
#define UDF_KIND_COMMON(Kind, Base, T, TypeId)                                                     \
public:                                                                                            \
    Base* clone() const override { return new Kind(*this); }                                       \
    const char* name() const override { return #Kind; }                                            \
    int type_id() const override { return TypeId; }                                                \
    void write_xml(std::ostream& out, const T*) const override;

#define UDF_ATTRIB_KIND(Kind, ValueBase, T, V, TypeId, KindNumber, Category)                       \
    class Kind : public ValueBase<T> {                                                             \
        UDF_KIND_COMMON(Kind, udf_attrib<T>, T, TypeId)                                            \
        Kind() : ValueBase<T>(KindNumber) {}                                                       \
        V evaluate(const T& entity) const override;                                                \
        bool is_in_category(int category) const override { return category == (Category); }        \
    };

UDF_ATTRIB_KIND(udf_surface_type, udf_value_attrib_int, udf_node, int, 19, 15, 3)
UDF_ATTRIB_KIND(udf_volume_sense, udf_value_attrib_int, udf_node, int, 20, 16, 3)
UDF_ATTRIB_KIND(udf_convexity, udf_value_attrib_int, udf_arc, int, 21, 21, 5)
UDF_ATTRIB_KIND(udf_arc_length, udf_value_attrib_double, udf_arc, double, 31, 24, 8)

#define UDF_ANGLE_KIND(Kind, TypeId, KindNumber)                                                    \
    class Kind : public udf_value_attrib_double<udf_arc> {                                          \
        UDF_KIND_COMMON(Kind, udf_attrib<udf_arc>, udf_arc, TypeId)                                 \
        Kind() : udf_value_attrib_double<udf_arc>(KindNumber) {}                                    \
        double evaluate(const udf_arc& arc) const override;                                         \
        bool applies_to(const udf_arc& arc) const override;                                         \
        bool is_in_category(int category) const override { return category == 1; }                  \
    };

UDF_ANGLE_KIND(udf_angle, 1, 17)
UDF_ANGLE_KIND(udf_analytic_angle, 2, 18)
UDF_ANGLE_KIND(udf_right_angle, 3, 19)
UDF_ANGLE_KIND(udf_right_analytic_angle, 4, 20)

// The DTS kinds: DTS number K of the node's face values.
class udf_dts : public udf_value_attrib_int<udf_node> {
public:
    int evaluate(const udf_node& node) const override;
    bool is_in_category(int category) const override { return category == 4 || category == 7; }

protected:
    explicit udf_dts(int k) : udf_value_attrib_int<udf_node>(k) {}
};

#define UDF_DTS_KIND(Kind, K)                                                                       \
    class Kind : public udf_dts {                                                                   \
        UDF_KIND_COMMON(Kind, udf_attrib<udf_node>, udf_node, 4 + (K))                              \
        Kind() : udf_dts(K) {}                                                                      \
    };

UDF_DTS_KIND(udf_dts1, 1)
UDF_DTS_KIND(udf_dts2, 2)
UDF_DTS_KIND(udf_dts3, 3)
UDF_DTS_KIND(udf_dts4, 4)
UDF_DTS_KIND(udf_dts5, 5)
UDF_DTS_KIND(udf_dts6, 6)
UDF_DTS_KIND(udf_dts7, 7)
UDF_DTS_KIND(udf_dts8, 8)
UDF_DTS_KIND(udf_dts9, 9)
UDF_DTS_KIND(udf_dts11, 11)
UDF_DTS_KIND(udf_dts13, 13)

#define UDF_RELATION_KIND(Kind, T, TypeId, KindNumber)                                              \
    class Kind : public udf_angle_relation<T> {                                                     \
        UDF_KIND_COMMON(Kind, udf_relation<T>, T, TypeId)                                           \
        Kind() : udf_angle_relation<T>(KindNumber) {}                                               \
        bool measure(const T& first, const T& second, double& value) const override;                \
        bool holds(const T& first, const T& second, double& value) const override {                 \
            return measure(first, second, value) && value <= 1e-10;                                 \
        }                                                                                           \
        bool is_in_category(int category) const override { return category == 2; }                  \
    };

// Two planar nodes: the line angle of their normals.
UDF_RELATION_KIND(udf_coaxial, udf_node, 24, 1)
// Two cones on one axis line, or two planes in one plane: value 0.
UDF_RELATION_KIND(udf_codefined, udf_node, 25, 2)
// Two straight arcs with a common end node: the line angle of their directions.
UDF_RELATION_KIND(udf_parallel_edge, udf_arc, 26, 3)

#undef UDF_RELATION_KIND
#undef UDF_DTS_KIND
#undef UDF_ANGLE_KIND
#undef UDF_ATTRIB_KIND
#undef UDF_KIND_COMMON
